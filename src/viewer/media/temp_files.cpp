#include "viewer/media/temp_files.h"

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"

namespace kuralim::viewer {
namespace {

constexpr int kNumbersPerPage = 256;
constexpr int kFirstVideoPage = 17;

Sjis TemporaryName(const Sjis& prefix, int number, const Sjis& extension) {
    return Format("%s%04X.%s", prefix, number, extension);
}

/// Tells a failure of the copy from one of the note.
struct CopyTarget {
    Result<File> file;
    Status state = file.Error();

    Status Write(ByteView bytes) {
        if (state) {
            state = file->Write(bytes);
        }
        return state;
    }
};

}  // namespace

Sjis CMediaTempFiles::NameOfObject(const NoteObject& object, int pageIndex, int objectNumber) {
    return TemporaryName("KVW", (pageIndex + 1) * kNumbersPerPage + objectNumber, object.Extension());
}

CMediaTempFiles::Extracted CMediaTempFiles::ExtractObject(const NoteObject& object, int pageIndex, int objectNumber) {
    return Extract(NameOfObject(object, pageIndex, objectNumber), object.file);
}

CMediaTempFiles::Extracted CMediaTempFiles::ExtractFreshObject(const NoteObject& object, int pageIndex,
                                                               int objectNumber) {
    return CopyPayload(NameOfObject(object, pageIndex, objectNumber), object.file);
}

CMediaTempFiles::Extracted CMediaTempFiles::ExtractSound(const NoteMusic& music, int pageIndex) {
    switch (RecogniseRiffOrMidi(music.file)) {
    case RiffOrMidi::Wave: return Extract(TemporaryName("KVM", pageIndex + 1, "WAV"), music.file);
    case RiffOrMidi::Midi: return Extract(TemporaryName("KVM", pageIndex + 1, "MID"), music.file);
    default: return {};
    }
}

CMediaTempFiles::Extracted CMediaTempFiles::ExtractVideo(const NoteObject& video, int pageIndex, int videoNumber) {
    const int number = (pageIndex + kFirstVideoPage) * kNumbersPerPage + videoNumber;
    return Extract(TemporaryName("KVE", number, video.Extension()), video.file);
}

void CMediaTempFiles::DeleteAll() {
    for (const FileInfo& file : ListFiles(TempFolder(), "KV*.*")) {
        RemoveFile(file.path).Ignore();
    }
    m_made.clear();
}

CMediaTempFiles::Extracted CMediaTempFiles::Extract(const Sjis& name, const NotePayload& payload) {
    const auto made = m_made.find(name);
    if (made != m_made.end() && made->second == payload.Offset() && IsFile(TempFolder() / name)) {
        return {TempFolder() / name};
    }
    return CopyPayload(name, payload);
}

CMediaTempFiles::Extracted CMediaTempFiles::CopyPayload(const Sjis& name, const NotePayload& payload) {
    const Path path = TempFolder() / name;
    m_made.erase(name);
    RemoveFile(path).Ignore();
    CopyTarget target{File::Open(path, File::Mode::CreatePrivate)};
    if (target.state && payload.WriteTo(target)) {
        m_made[name] = payload.Offset();
        return {path};
    }
    RemoveFile(path).Ignore();
    if (target.state) {
        return {.error = LoadError::ReadFailed};
    }
    return {.error = target.state.Code() == ENOMEM ? LoadError::NoMemoryForTemporaryFile
                                                   : LoadError::NoRoomForTemporaryFile};
}

}  // namespace kuralim::viewer
