#pragma once

#include "publishing/pages/notes/page_files.h"

// Sound and video in the browser. Every file also gets a plain link, since no browser plays them all.

namespace kuralim::publishing {

/// A picture button that opens or downloads the file.
Sjis MediaLink(const ExportedFile& file);

/// False for MIDI, AVI and Windows Media files, which can only be downloaded.
bool PlaysInBrowser(const ExportedFile& file);

/// The audio or video element of a player inside the page.
Sjis PlayerElement(const ExportedFile& player);

/// A page's background music, in the corner of its frame. `repeat` is NoteMusic::repeat.
Sjis MusicLine(const ExportedFile& music, std::uint8_t repeat);

}  // namespace kuralim::publishing
