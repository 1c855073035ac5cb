#include "gateway/core/provider/socket_errors.h"

namespace kuralim::gateway {
namespace {

Sjis CommonErrorText(Status failure) {
    switch (failure.Code()) {
    case ENETDOWN: return "Windows ソケットのインプリメントが、ネットワーク サブシステムの異常を検出しました。";
    case ENOTSOCK:
    case EBADF: return "ディスクリプタがソケットではありません。";
    case ECONNABORTED:
    case ETIMEDOUT: return "タイムアウトまたはその他の障害により、仮想回路はアボートされました。";
    case ECONNRESET:
    case EPIPE: return "リモート側から仮想回路がリセットされました。 ";
    case ENOTCONN: return "ソケットが接続されていません。";
    default: return "不明なエラーが発生しました。";
    }
}

}  // namespace

Sjis ConnectErrorText(Status failure) {
    switch (failure.Code()) {
    case EINVAL:
    case EHOSTUNREACH: return "ホスト アドレスが無効です。";
    case EMFILE:
    case ENFILE: return "利用できるファイル ディスクリプタがありません。";
    case EDESTADDRREQ: return "宛先アドレスが必要です。";
    case EAFNOSUPPORT: return "指定したアドレス ファミリは、このソケットではサポートしていません。";
    case EADDRINUSE: return "指定したアドレスは使用中です。";
    case EADDRNOTAVAIL: return "指定したアドレスは、ローカル マシンからは利用できません。";
    case ENETUNREACH: return "現時点で、ホストからネットワークに到達できません。";
    case ENOBUFS: return "利用できるバッファ領域がありません。ソケットは接続できません。";
    case ETIMEDOUT: return "接続を試みましたが、タイムアウトで接続を確立できませんでした。";
    case ECONNREFUSED: return "接続を試みましたが、リジェクトされました。";
    default: return CommonErrorText(failure);
    }
}

Sjis SendErrorText(Status failure) {
    switch (failure.Code()) {
    case ENETRESET:
        return "Windows ソケットのインプリメントがソケットをドロップしたので、接続をリセットする必要があります。";
    case ENOBUFS: return "Windows ソケットのインプリメントが、バッファのデッドロックをリポートています。";
    default: return CommonErrorText(failure);
    }
}

Sjis ReceiveErrorText(Status failure) {
    return failure.IsTimedOut() ? Sjis("ｿｹｯﾄが接続されていません。") : CommonErrorText(failure);
}

}  // namespace kuralim::gateway
