#pragma once

#include <functional>
#include <optional>

#include "formats/desk_settings.h"
#include "formats/note/reader.h"
#include "page/glyphs.h"
#include "publishing/core/html/site_files.h"
#include "publishing/core/settings/privacy.h"

namespace kuralim::publishing {

/// Where the exit buttons of a database lead that is published as its notes alone.
struct NotesOnlyExit {
    /// From the very first page; may be empty.
    Sjis endAddress;
    /// The folder of the first note, to which all other pages lead back.
    Sjis firstNote;
};

/// What the board or database asks of the pages of one of its notes.
struct ConversionContext {
    Privacy privacy;
    bool excludeRobots = false;
    /// Where "メールを送る。" leads; without one there is no such link.
    std::optional<Sjis> mailAddress;
    /// Databases turn pages by script, boards by plain links.
    bool scriptMenu = false;
    /// Without one, the exit button closes the note's window.
    std::optional<NotesOnlyExit> exit;
    /// Whether that page of the note in a neighbouring folder is published. Boards have no links between notes.
    std::function<bool(const Sjis& folder, int page)> hasNeighbourPage;
};

/// One note on its way into its folder.
struct NoteConversion {
    const NoteReader& note;
    const ConversionContext& context;
    Path folder;
    SiteFiles& files;
    page::GlyphFonts& glyphs;
    NoteFonts fonts = note.Fonts(UsualNoteFonts());
    /// The site follows no PC's settings: its pages show a note as a viewer with the usual ones does.
    DeskSettings::Drawing drawing;
    /// Numbers the link scripts through the whole note.
    int linkCount = 0;

    /// Old notes count characters instead of measuring them, and have their colours in another order.
    bool IsOld() const { return note.Header().Get(NoteField::Version) < Sjis("9704"); }
    bool HasPage(int number) const { return note.FindPage(number) != nullptr; }
    int PixelSize(int level) const;
    /// The FACE attribute's value: the note's face, then fixed-pitch ones for computers that lack it.
    Sjis Faces() const;
};

/// The frameset of a page, such as "pg000a.htm".
Sjis PageFileName(int page);

/// A picture of the site's own, as a note's pages reach it.
Sjis SitePicture(const Sjis& name);

}  // namespace kuralim::publishing
