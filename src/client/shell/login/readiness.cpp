#include "client/shell/login/readiness.h"

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/login/login_protocol.h"
#include "desktop/application.h"

namespace kuralim::client {
namespace {

bool CallTeacher(QWidget* parent, const Sjis& text) {
    CMessageDlg(parent, "先生を呼んでください", text).Run();
    return false;
}

bool ReportUnwritable(QWidget* parent, const Path& folder) {
    const Sjis pattern =
        "コンピュータから先生へ：\n%sフォルダが作成できません。\n"
        "書き込みできない可能性があります。\n管理者の人に相談して下さい。";
    return CallTeacher(parent, Format(pattern, folder));
}

bool CheckSharedFolder(QWidget* parent, const Path& folder, const Sjis& suspicion) {
    if (IsFolder(folder)) {
        return true;
    }
    const Sjis text =
        "コンピュータから先生へ：\n\n"
        "(クラリムでなく)コンピュータを起動すると、\n"
        "「ネットワークパスワードの入力」というウィンドウが出てきます。\n"
        "そこで「キャンセル」ボタンを押している可能性があります。\n"
        "コンピュータを再起動して、このウィンドウで「OK」ボタンを\n押させて下さい。\n\n"
        "このメッセージが繰り返し出る場合は、次の文章をメモに取り\n管理者に相談して下さい。\n"
        "・Windowsへのログインで失敗しています。原因として、\n";
    CLongMessageDlg(parent, "先生を呼ぼう", text + suspicion).Run();
    return false;
}

bool CheckVersion(QWidget* parent, ServerLink& link) {
    const Sjis mismatch =
        "コンピュータから先生へ：\n\n"
        "現在の状態では、クラリムを使うことができません。\n"
        "問題を解決するため、次の文章をメモにとり管理者の人に\n見せて下さい。\n\n"
        "このコンピュータとサーバに入っているクラリムの\nプログラムのバージョンが違います。\n";
    switch (CheckServerVersion(link)) {
    case ServerVersion::Fits: return true;
    case ServerVersion::TooOld:
        return CallTeacher(
            parent,
            mismatch +
                "このコンピュータのクラリムをサーバに入っている\nクラリムのバージョンに合わせて実行して下さい。");
    case ServerVersion::TooNew:
        return CallTeacher(parent, mismatch + "このコンピュータのクラリムをバージョンアップし\nて下さい。");
    case ServerVersion::NoAnswer: break;
    }
    return false;
}

}  // namespace

bool CheckTempFolder(QWidget* parent) {
    if (IsFolder(TempFolder())) {
        return true;
    }
    if (qEnvironmentVariableIsEmpty("TEMP")) {  // and the folder that stands in for it could not be made
        return CallTeacher(
            parent, "\nコンピュータから先生へ：\n環境変数TEMPが設定されていません。\n管理者の人に相談して下さい。");
    }
    return CallTeacher(parent,
                       "\nコンピュータから先生へ：\n環境変数TEMPフォルダがありません。\n管理者の人に相談して下さい。");
}

bool CheckNoteDiskSetting(QWidget* parent, const DeskSettings& settings) {
    if (settings.login.noteDiskUse && settings.config.noteDisk.empty()) {
        return CallTeacher(parent, "\nコンピュータから先生へ：\n環境設定のノートディスクドライブを設定して下さい。");
    }
    return true;
}

bool ConnectToServer(QWidget* parent, ClientState& state) {
    const desktop::WaitCursor wait;
    const DeskSettings& settings = state.settings;
    const ServerLink::Connection connection =
        state.link.NetConnect(settings.config.serverAddress, settings.config.port);
    if (connection == ServerLink::Connection::Refused) {
        return CallTeacher(
            parent,
            "コンピュータから先生へ：\nサーバパソコンで、クラリムサーバの\nプログラムを動かしてあげてください。\n"
            "そうしないとクラリムが使えません。");
    }
    return connection == ServerLink::Connection::Connected &&
           CheckSharedFolder(parent, settings.config.networkPath,
                             "　ネットワークパスの設定に誤りのある可能性があります。") &&
           CheckSharedFolder(parent, settings.config.noteDataPath,
                             "　ノートデータパスの設定に誤りのある可能性があります。") &&
           CheckVersion(parent, state.link);
}

bool MakeUserFolders(QWidget* parent, const ClientState& state) {
    const Path& share = state.settings.config.noteDataPath;
    const Path notes = UserNoteFolder(share, state.session.userId);
    for (const Path& folder : {UserFolder(share, state.session.userId), notes}) {
        if (!IsFolder(folder) && !MakeFolder(folder)) {
            return ReportUnwritable(parent, folder);
        }
    }
    return CheckWritable(notes) || ReportUnwritable(parent, notes);
}

}  // namespace kuralim::client
