#pragma once

#include <optional>
#include <string_view>

#include "formats/note/payload.h"

namespace kuralim {

/// Why a note, or the rest of one, cannot be read.
enum class NoteFault {
    None,
    CannotOpen,
    NotANote,    ///< Too short for a header, or without the magic.
    ReadFailed,  ///< The disk or the network failed.
    Truncated,   ///< The file ends inside a block, or a block is too short for its kind.
    BadLength,   ///< The length of a block that readers skip leads outside the file.
    MissingEnd,  ///< The file ends between two blocks, without "ENDD".
};

/// The fault behind a failed NotePayload::Read.
NoteFault FaultOfRead(Status failure);

enum class NoteTag {
    Unknown,
    Font,
    Page,
    Vertical,
    Background,
    Music,
    NoNext,
    NoBack,
    AutoTurn,
    AutoJump,
    Text,
    Picture,
    Bubble,
    PictureSize,
    Wave,
    Object,
    VideoSize,
    WmvSize,
    Button,
    Vtr,
    End,
};

/// The four letters of a known tag.
std::string_view TagLetters(NoteTag tag);

/// The second byte of a background block has this bit when three colours follow it.
inline constexpr std::uint8_t kExplicitColoursFlag = 0x08;

struct NoteBlock {
    NoteTag tag = NoteTag::Unknown;
    /// The digits of a page block; the kind, flags and colours of a background block.
    Bytes head;
    /// What the length counts: the drawing, for a background block.
    NotePayload payload;
};

/// Steps from block to block without reading their payloads.
class NoteBlockWalker {
public:
    NoteBlockWalker(NotePayload file, std::uint64_t offset) : m_file(std::move(file)), m_position(offset) {}

    /// The next block, which lies wholly in the file. Nothing at the end of the note and at a damage.
    std::optional<NoteBlock> Next();
    /// Behind the last block given.
    std::uint64_t Position() const { return m_position; }
    /// Why Next gave nothing; None at "ENDD".
    NoteFault Fault() const { return m_fault; }

private:
    std::nullopt_t Stop(NoteFault fault);

    NotePayload m_file;
    std::uint64_t m_position;
    NoteFault m_fault = NoteFault::None;
};

}  // namespace kuralim
