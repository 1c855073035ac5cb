#include "viewer/client_link.h"

#include "base/places.h"
#include "base/profile.h"
#include "desktop/window_names.h"
#include "viewer/note_file.h"

namespace kuralim::viewer {
namespace {

constexpr int kPageShift = 24;

/// The note of information 12.345 is "C0012345.NTD".
void PostInformationNumber(int command, const Path& note, int page) {
    const auto number = static_cast<std::uint32_t>(note.Name().Mid(1).ToInt());
    const std::optional<desktop::RemoteWindow> screen = FindClientScreen(NoteKind::Database);
    if (screen && number != 0) {
        screen->Post(command, static_cast<int>(number + (static_cast<std::uint32_t>(page) << kPageShift)));
    }
}

}  // namespace

std::optional<desktop::RemoteWindow> FindClientScreen(NoteKind kind) {
    switch (kind) {
    case NoteKind::Board: return desktop::FindWindowByCaption("電子掲示板");
    case NoteKind::Database: return desktop::FindWindowByCaptionPrefix("データベース名：");
    case NoteKind::Mail: return desktop::FindWindowByCaption("電子メール");
    default: return desktop::FindWindowByCaption("ノート");
    }
}

Status WriteReplyHandOver(const CNoteFile& note, int pageIndex) {
    return Profile(TempFolder() / "SRT1000.TMP").Change([&](IniText& handOver) {
        handOver.Set("Re", "File", note.FilePath().Text());
        handOver.SetInt("Re", "Page", pageIndex + 1);
        // The editor refuses a hand-over whose offset is zero.
        handOver.SetInt("Re", "Seek", static_cast<std::int64_t>(note.PageOffset(pageIndex).value_or(UINT32_MAX)));
    });
}

void JumpToDatabaseInfo(const Path& note) {
    PostInformationNumber(desktop::kCommandViewerJumped, note, 0);
}

void HandOverDatabaseInfo(const Path& note, int page) {
    PostInformationNumber(desktop::kCommandViewerHandsOverJump, note, page);
}

void NotifyFullScreen(bool fullScreen) {
    if (const auto client = desktop::FindWindowByClass(desktop::kClientWindowClass)) {
        client->Post(desktop::kCommandViewerDisplayMode, fullScreen ? 1 : 0);
    }
}

}  // namespace kuralim::viewer
