#include "formats/note/payload.h"

#include <algorithm>

namespace kuralim {

NotePayload::NotePayload(Source source, std::uint64_t size)
    : m_source(std::make_shared<const Source>(std::move(source))), m_size(size) {}

NotePayload NotePayload::FromBytes(Bytes bytes) {
    const std::size_t size = bytes.size();
    return {std::move(bytes), size};
}

Result<NotePayload> NotePayload::FromFile(const Path& path) {
    const Result<File> file = File::Open(path);
    if (!file) {
        return file.Error();
    }
    return NotePayload(path, file->Size());
}

NotePayload NotePayload::FromOpenFile(File file) {
    const std::uint64_t size = file.Size();
    return {std::move(file), size};
}

NotePayload NotePayload::Part(std::uint64_t offset, std::uint64_t count) const {
    const std::uint64_t skipped = std::min(offset, m_size);
    NotePayload part = *this;
    part.m_offset += skipped;
    part.m_size = std::min(count, m_size - skipped);
    return part;
}

Result<Bytes> NotePayload::Read() const {
    if (empty()) {
        return Bytes();
    }
    const auto readFrom = [this](const File& file) -> Result<Bytes> {
        Result<Bytes> bytes = file.Read(m_offset, m_size);
        if (bytes && bytes->size() != m_size) {
            return Status::Damaged();
        }
        return bytes;
    };
    if (const auto* memory = std::get_if<Bytes>(m_source.get())) {
        return ToBytes(Slice(*memory, m_offset, m_size));
    }
    if (const auto* file = std::get_if<File>(m_source.get())) {
        return readFrom(*file);
    }
    const Result<File> file = File::Open(std::get<Path>(*m_source));
    return file ? readFrom(*file) : file.Error();
}

Bytes NotePayload::Head(std::size_t count) const {
    return Part(0, count).Read().ValueOr({});
}

RiffOrMidi RecogniseRiffOrMidi(const NotePayload& file) {
    constexpr std::size_t kFormOffset = 8;
    const Bytes head = file.Head(kFormOffset + 3);
    if (AsChars(head).starts_with("MThd")) {
        return RiffOrMidi::Midi;
    }
    if (!AsChars(head).starts_with("RIFF")) {
        return RiffOrMidi::Neither;
    }
    const std::string_view form = AsChars(Slice(head, kFormOffset));
    if (form == "WAV") {
        return RiffOrMidi::Wave;
    }
    return form == "AVI" ? RiffOrMidi::Avi : RiffOrMidi::OtherRiff;
}

}  // namespace kuralim
