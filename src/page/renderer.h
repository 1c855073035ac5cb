#pragma once

#include <QImage>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "formats/desk_settings.h"
#include "formats/note/note.h"
#include "page/glyphs.h"

// Draws a page of a note for the screen, a thumbnail, the clipboard or a printer, so that they all agree.

namespace kuralim::pictures {
struct Picture;
}

namespace kuralim::page {

class CGifAnimationList;

/// The largest picture that is decoded, in bytes: with DDBLimit, one of more than four million pixels is left out.
std::int64_t PictureSizeLimit(const DeskSettings::Drawing& settings);

/// 12, 24, 21 and 15 points: for a note without fonts of its own.
inline NoteFonts FallbackFonts() {
    return DeskSettings::StandardFonts();
}

/// Shows the videos that lie inside a page, as live panels or as stills.
class VideoHost {
public:
    virtual ~VideoHost() = default;

    /// Gives the size of the video's panel in page units; nothing when it cannot be shown.
    virtual std::optional<QSize> Open(const NoteObject& video) = 0;
    /// Puts the video last opened at `place`, in page units. The painter draws in pixels.
    virtual void Place(QPainter& painter, const QRect& place, double scale) = 0;
};

struct RenderOptions {
    /// As DeskSettings reads them.
    DeskSettings::Drawing settings;
    /// A link that AutoURLJump makes runs on through Japanese characters, up to 255 characters, as the viewer has it.
    /// Otherwise, as in batch printouts, it ends at the first byte outside printable ASCII or after 256 bytes.
    bool wideAutoUrls = false;
    NoteFonts fonts = FallbackFonts();
    /// Pixels to a page unit.
    double scale = 1.0;
    /// Extra room between lines.
    int lineGap = 0;
    /// When off, plain paper is white and white text grey; a drawing is still drawn.
    bool background = true;
    /// Takes the GIF pictures, undrawn, until it is full. Without it they are still pictures.
    CGifAnimationList* animations = nullptr;
    /// Without it, and where it fails, a mark stands for the video.
    VideoHost* videos = nullptr;
    /// The page's drawing, if the caller has already decoded it.
    const pictures::Picture* drawing = nullptr;
    /// Pictures of the page that the caller has already decoded, by the offset of their file in the note. A GIF is
    /// never among them, since it may become an animation.
    const std::map<std::uint64_t, pictures::Picture>* pictures = nullptr;
};

/// Where a jump button leads.
struct Link {
    /// From 1; 0 when the link has a target instead.
    int page = 0;
    Sjis target{};
    /// Shown when the pointer rests on the button.
    Sjis message{};
};

/// A place that reacts to the pointer: one character or picture of a jump button, or the mark of a file.
struct CItemHotspot {
    /// In page units.
    QRect area;
    /// Null for a mark outside any jump button.
    std::shared_ptr<const Link> link;
    /// The file behind a mark, which counts before `link`.
    std::optional<NoteObject> object{};
    /// The mark's place among those of the page, from 1.
    int objectNumber = 0;
};

/// Why an item was left out.
enum class RenderFault {
    None,
    ReadFailed,
    Truncated,
    PictureDamaged,
    PictureUnknown,
    NoMemory,
};

struct RenderedPage {
    static constexpr std::size_t kMaxTextSize = 4048;

    /// RGB32; the page's size times the scale.
    QImage image;
    std::vector<CItemHotspot> hotspots;
    /// The page's characters, with CR LF between paragraphs.
    Sjis text;
    /// The first one met. The rest of the page is drawn all the same.
    RenderFault fault = RenderFault::None;
    bool skippedLargePicture = false;
    bool missedVideo = false;

    /// The first hotspot at a point in page units, or null.
    const CItemHotspot* HotspotAt(QPoint point) const;
};

/// Keep one for as long as pages are drawn: it caches their fonts.
class PageRenderer {
public:
    RenderedPage Render(const NotePage& page, const RenderOptions& options);
    /// Makes the font that the page's text begins in, which takes a while, so that Render finds it.
    void PrepareFont(const NotePage& page, const RenderOptions& options);

private:
    GlyphFonts m_fonts;
};

}  // namespace kuralim::page
