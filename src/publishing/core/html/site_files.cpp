#include "publishing/core/html/site_files.h"

#include "base/files.h"

namespace kuralim::publishing {

bool SiteFiles::MakeFolders(const Path& folder) {
    return Check(kuralim::MakeFolders(folder), folder);
}

bool SiteFiles::WritePage(const Path& path, const Sjis& html) {
    Bytes bytes;
    for (const std::uint8_t byte : html.View()) {
        if (byte == '\n' && (bytes.empty() || bytes.back() != '\r')) {
            bytes.push_back('\r');
        }
        bytes.push_back(byte);
    }
    return Write(path, NotePayload::FromBytes(std::move(bytes)));
}

bool SiteFiles::Write(const Path& path, const NotePayload& contents) {
    Result<File> file = File::Open(path, File::Mode::Truncate);
    if (!file) {
        return Check(file.Error(), path);
    }
    const Status written = contents.WriteTo(*file);
    if (!written) {
        RemoveFile(path).Ignore();
    }
    return Check(written, path);
}

bool SiteFiles::RemoveFolderFiles(const Path& folder) {
    const std::optional<FileInfo> info = Inspect(folder);
    if (!info) {
        return true;
    }
    if (info->isLink || !info->isFolder) {
        m_progress.ShowItem(folder.Text());
        return Check(RemoveFile(folder), folder);
    }
    const Result<std::vector<FileInfo>> contents = ListFolder(folder);
    bool removed = Check(contents.Error(), folder);
    for (const FileInfo& each : contents.ValueOr({})) {
        if (!each.isFolder || !each.name.StartsWith(".")) {
            removed = RemoveFolderFiles(each.path) && removed;
        }
    }
    RemoveFolder(folder).Ignore();
    return removed;
}

bool SiteFiles::Check(Status status, const Path& path) {
    if (!status && m_failures++ == 0) {
        m_firstFailure = path;
    }
    return status.Ok();
}

}  // namespace kuralim::publishing
