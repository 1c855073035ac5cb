#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "base/bytes.h"
#include "base/file.h"

namespace kuralim {

/// The bytes of a picture, sound or other file in a note, wherever they lie. They are read only when asked for, so a
/// payload is cheap to copy and a whole note fits in memory. A payload from an open file keeps that file open.
class NotePayload {
public:
    NotePayload() = default;
    static NotePayload FromBytes(Bytes bytes);
    /// Notes the size now and opens the file for each read, so that any number of these can exist.
    static Result<NotePayload> FromFile(const Path& path);
    /// Stays readable when the file is replaced or deleted.
    static NotePayload FromOpenFile(File file);

    bool empty() const { return m_size == 0; }
    std::uint64_t size() const { return m_size; }
    /// Where the bytes begin in their file.
    std::uint64_t Offset() const { return m_offset; }
    /// What there is of that range.
    NotePayload Part(std::uint64_t offset, std::uint64_t count = UINT64_MAX) const;

    /// All the bytes; IsDamaged() when the file has become shorter.
    Result<Bytes> Read() const;
    /// The first bytes, to recognise a format by; nothing when they cannot be read.
    Bytes Head(std::size_t count) const;

    /// Copies the bytes in pieces to anything with `Status Write(ByteView)`, such as a File or a FileReplacement.
    template <class Target>
    Status WriteTo(Target& target) const {
        for (std::uint64_t done = 0; done < m_size; done += kPieceSize) {
            const Result<Bytes> piece = Part(done, kPieceSize).Read();
            if (const Status status = piece ? target.Write(*piece) : piece.Error(); !status) {
                return status;
            }
        }
        return {};
    }

private:
    using Source = std::variant<Bytes, Path, File>;
    static constexpr std::uint64_t kPieceSize = 1 << 20;

    NotePayload(Source source, std::uint64_t size);

    std::shared_ptr<const Source> m_source;
    std::uint64_t m_offset = 0;
    std::uint64_t m_size = 0;
};

enum class RiffOrMidi { Neither, Wave, Avi, OtherRiff, Midi };

/// Recognises the files that a note stores without a type, by their first bytes.
RiffOrMidi RecogniseRiffOrMidi(const NotePayload& file);

}  // namespace kuralim
