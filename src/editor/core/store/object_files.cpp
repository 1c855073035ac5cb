#include "editor/core/store/object_files.h"

#include <algorithm>
#include <set>

#include "base/files.h"
#include "base/format.h"

namespace kuralim::editor {
namespace {

Sjis ClipStem(CellKind kind, int clipNumber) {
    constexpr int kFirstPictureClip = 0x1100;
    constexpr int kFirstMediaClip = 0x1200;
    return Format("KCL%04X", (kind == CellKind::Picture ? kFirstPictureClip : kFirstMediaClip) + clipNumber);
}

/// A copy that the editor may replace and delete, whatever the source's mode.
Status CopyAsOwn(const Path& source, const Path& target) {
    const Status copied = CopyFile(source, target);
    if (copied) {
        SetReadOnly(target, false).Ignore();
    }
    return copied;
}

}  // namespace

ObjectFiles::ObjectFiles(PageFiles store, int page) : m_store(std::move(store)), m_page(page) {
    for (const PageFiles::Entry& entry : m_store.ListPageFiles(page)) {
        m_files[{entry.file, entry.number}] = entry.path;
    }
}

Path ObjectFiles::Find(StoreFile file, int number) const {
    const auto found = m_files.find({file, number});
    return found != m_files.end() ? found->second : Path();
}

int ObjectFiles::GetSequence(CellKind kind) const {
    int number = 1;
    while (m_files.contains({StoreFileOf(kind), number})) {
        ++number;
    }
    return number;
}

ObjectFiles::Added ObjectFiles::Add(CellKind kind, const Sjis& extension,
                                    const std::function<Status(const Path&)>& write) {
    const int number = GetSequence(kind);
    if (number > kMaxNumber) {
        return {Fault::PageFull};
    }
    const Path file = NextName(kind, extension);
    if (!write(file)) {
        return {Fault::CopyFailed};
    }
    m_files[{StoreFileOf(kind), number}] = file;
    return {Fault::None, ObjectCell(kind, number)};
}

ObjectFiles::Added ObjectFiles::AddFile(CellKind kind, const Path& source) {
    return Add(kind, source.Extension(),
               [&](const Path& target) { return target.SameAs(source) ? Status() : CopyAsOwn(source, target); });
}

bool ObjectFiles::Holds(const Path& file) const {
    return std::ranges::any_of(m_files, [&](const auto& entry) { return entry.second.SameAs(file); });
}

Path ObjectFiles::NextName(CellKind kind, const Sjis& extension) const {
    return m_store.NameOf(StoreFileOf(kind), m_page, GetSequence(kind), extension.Upper());
}

Status ObjectFiles::CopyToClip(const CellRecord& object, int clipNumber) const {
    const Sjis stem = ClipStem(object.kind, clipNumber);
    for (const FileInfo& old : ListFiles(m_store.Folder(), stem + "*")) {
        RemoveFile(old.path).Ignore();
    }
    const Path file = GetFileName(object);
    return CopyAsOwn(file, m_store.Folder() / (stem + file.Extension()));
}

Path ObjectFiles::FindClip(CellKind kind, int clipNumber) const {
    const std::vector<FileInfo> clips = ListFiles(m_store.Folder(), ClipStem(kind, clipNumber) + "*");
    return clips.empty() ? Path() : clips.front().path;
}

ObjectFiles::Added ObjectFiles::PasteFromClip(CellKind kind, int clipNumber) {
    return AddFile(kind, FindClip(kind, clipNumber));
}

Status ObjectFiles::Replace(StoreFile file, const Sjis& extension, const std::function<Status(const Path&)>& write) {
    const Path name = m_store.NameOf(file, m_page, 0, extension.Upper());
    if (const Status written = write(name); !written) {
        return written;
    }
    m_files[{file, 0}] = name;
    for (const PageFiles::Entry& entry : m_store.ListPageFiles(m_page)) {
        if (entry.file != file || entry.path.SameAs(name)) {
            continue;
        }
        if (const Status removed = RemoveFile(entry.path); !removed) {
            return removed;
        }
    }
    return {};
}

Status ObjectFiles::SetFromFile(StoreFile file, const Path& source) {
    return Replace(file, source.Extension(), [&](const Path& target) { return CopyAsOwn(source, target); });
}

Status ObjectFiles::Delete(StoreFile file) {
    const Path path = Find(file, 0);
    const Status removed = path.empty() ? Status() : RemoveFile(path);
    if (removed) {
        m_files.erase({file, 0});
    }
    return removed;
}

bool ObjectFiles::Compact(const FlowText& text) {
    std::set<std::pair<StoreFile, int>> used;
    for (const CellRecord& cell : text.cells) {
        if (cell.IsObject()) {
            used.emplace(StoreFileOf(cell.kind), FileNumberOf(cell));
        }
    }
    const std::size_t deleted = std::erase_if(m_files, [&](const auto& file) {
        const bool isObject = file.first.second != 0;
        return isObject && !used.contains(file.first) && RemoveFile(file.second).Ok();
    });
    return deleted > 0;
}

}  // namespace kuralim::editor
