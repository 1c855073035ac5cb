#pragma once

#include "publishing/pages/site/site.h"

// The pieces that the lists of boards and databases share. Their columns are counted in bytes, and each piece comes
// escaped.

namespace kuralim::publishing {

inline constexpr char kListBodyTag[] = "\n<BODY TEXT=black BGCOLOR=white LINK=blue VLINK=blue ALINK=blue>\n";
inline constexpr char kListEnd[] = "</ul>\n\n</PRE>\n</BODY>\n</HTML>\n";

/// Turns every pair of blanks into a full-width one, which keeps its width in any font.
Sjis BlankPairsToWide(const Sjis& text);
Sjis Column(const Sjis& text);

Sjis TitleColumn(const Sjis& title);
/// The author as far as allowed, then the time. `date` begins yyyymmddhhmm.
Sjis AuthorAndDateColumns(const Sjis& author, const Sjis& date, Privacy privacy);
/// The captions of the title, author and date columns.
Sjis ColumnCaptions(Privacy privacy);

/// The script function that shows a note in the sub-window.
Sjis SubopenFunction();
/// The href attribute that calls it. `folder` must need no escaping.
Sjis OpensNote(const Sjis& folder);

/// The table that heads a board's or database's page, with `cells` at its right.
Sjis HeadingTable(Section section, const Sjis& name, Privacy privacy, const Sjis& cells);

/// Writes bbs/index.htm or db/index.htm. Without `rows` it says that nothing is published.
void WriteSectionIndex(Site& site, Section section, const Sjis& captions, const Sjis& rows);

}  // namespace kuralim::publishing
