#include "client/drawing/map_saving.h"

#include "base/files.h"
#include "client/map/background.h"
#include "pictures/color_reduction.h"
#include "pictures/drawing.h"
#include "pictures/png.h"

namespace kuralim::client {
namespace {

constexpr char kNotSent[] = "サーバーとの通信に失敗しました。";

/// Gives the new update counter, which is 0 when the server will not tell it, or nothing on failure. An empty file
/// deletes the picture.
std::optional<int> Upload(ServerLink& link, MapBackground& background, ByteView file) {
    if (!link.Accepts(CommandLine(CommandCode::DbMapSave)) || !link.SendData(file)) {
        return std::nullopt;
    }
    // The upload has no reply. A server that could not store it hangs up, which shows at the next command.
    const int counter = background.AskUpdateCounter().value_or(0);
    return link.IsConnected() ? std::optional(counter) : std::nullopt;
}

}  // namespace

SaveOutcome SaveMapPicture(ServerLink& link, MapBackground& background, std::span<const pictures::Color> palette) {
    // Room for the palette colours of labels drawn in later sessions, which would otherwise push out colours of the
    // photograph.
    constexpr int kRoomForLabels = 16;
    pictures::CColorQuantizer quantizer;
    quantizer.KeepRoom(kRoomForLabels);
    const pictures::Dib picture =
        quantizer.Quantize(pictures::DibFromDC(background.Picture()), nullptr, palette, background.SavedColors());
    if (picture.IsEmpty()) {
        return {false, "画像を保存できませんでした。\nメモリの空き容量を増やしてみてください。"};
    }
    const std::optional<Bytes> file = pictures::EncodePng(picture, {.palette = true});
    if (!file || file->empty()) {
        return {false, "サーバーに保存する画像を作成できませんでした。"};
    }
    constexpr char kNoCopy[] =
        "ローカルのテンポラリ画像ファイルを保存できませんでした。\nディスクの空き容量を増やしてみてください";
    if (!background.WriteCopy(picture)) {
        return {false, kNoCopy};
    }
    const std::optional<int> counter = Upload(link, background, *file);
    if (!counter) {
        background.DropWrittenCopy();
        return {false, kNotSent};
    }
    if (!background.KeepCopy(picture, *counter)) {
        return {true, kNoCopy};
    }
    return {true, {}};
}

SaveOutcome DeleteMapPicture(ServerLink& link, MapBackground& background) {
    if (Exists(background.SharedFile()) && !Upload(link, background, {})) {
        return {false, kNotSent};
    }
    background.DropCopy();
    return {true, {}};
}

}  // namespace kuralim::client
