#pragma once

#include <map>

#include "formats/note/note.h"
#include "viewer/note_file.h"

namespace kuralim::viewer {

/// Copies files out of the note into TEMP, where players and other programs can open them. Pages count from 0.
/// A file that this object has not made itself is never trusted: it is made afresh.
class CMediaTempFiles {
public:
    /// A file in TEMP, or why there is none.
    struct Extracted {
        Path path{};
        LoadError error = LoadError::None;
    };

    /// The name says where the object stands in the note, and ends in its extension, which must not be empty.
    static Sjis NameOfObject(const NoteObject& object, int pageIndex, int objectNumber);

    /// For the viewer's own players.
    Extracted ExtractObject(const NoteObject& object, int pageIndex, int objectNumber);
    /// For another program, which may have changed the copy that it got before.
    Extracted ExtractFreshObject(const NoteObject& object, int pageIndex, int objectNumber);
    /// No path and no error for music that is neither WAVE nor MIDI.
    Extracted ExtractSound(const NoteMusic& music, int pageIndex);
    Extracted ExtractVideo(const NoteObject& video, int pageIndex, int videoNumber);

    /// Also removes what an earlier viewer has left.
    void DeleteAll();

private:
    Extracted Extract(const Sjis& name, const NotePayload& payload);
    Extracted CopyPayload(const Sjis& name, const NotePayload& payload);

    /// By name, where in the note each file came from.
    std::map<Sjis, std::uint64_t> m_made;
};

}  // namespace kuralim::viewer
