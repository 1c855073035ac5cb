#pragma once

#include <QImage>
#include <QRect>

#include "pictures/picture.h"
#include "pictures/transforms.h"

namespace kuralim::pictures {

/// What to tell the user when a picture is refused for its size.
inline constexpr char kStampTooLargeText[] =
    "この絵・写真はサイズが大きすぎてスタンプにできません。\n"
    "グラフィックソフトを使って、絵・写真のサイズを小さくして下さい。\n"
    "そうすれば、使えるようになります。";

/// What becomes of a picture's transparent parts.
enum class StampBackground {
    /// The picture is drawn opaque: key pixels show the key colour, which the caller gets for a mask of its own,
    /// and alpha is composed over the background colour.
    KeepKey,
    /// The background colour is filled in first.
    Fill,
    /// What the target shows stays visible.
    Target,
};

struct StampOptions {
    StampBackground background = StampBackground::Target;
    Color backColor = kWhite;
    /// Applied only to pictures that need composition; callers turn the others themselves.
    Turn turn = Turn::None;
};

/// Draws picture files into rectangles: stamps, graph paper, thumbnails and previews.
class CStampPicture {
public:
    /// With `ddbLimit`, pictures above kEditingSizeLimit are refused and `onTooLarge` is called. With a renderer,
    /// ".emf" files are taken too.
    explicit CStampPicture(bool ddbLimit, std::function<void()> onTooLarge = {}, MetafileRenderer renderMetafile = {});

    /// Reads and decodes a file once, for any number of Draw calls. False when there is nothing to draw.
    bool Open(const Path& file);
    const Picture& GetPicture() const { return m_picture; }
    /// The natural size of the open picture; 0 x 0 without one.
    QSize Size() const { return m_picture.NaturalSize(); }

    /// Draws the open picture at `place` (empty: natural size). The size drawn; 0 x 0 when nothing was.
    QSize Draw(QImage& target, const QRect& place, const StampOptions& options = {});

    /// Open, then Draw.
    QSize Load(QImage& target, const Path& file, const QRect& place, const StampOptions& options = {});

    /// Of the last drawing: the key colour for the caller's mask, or kNoColor.
    Color GetKeyColor() const { return m_keyColor; }
    /// Of the last drawing: whether the picture was composed over a background.
    bool IsComposed() const { return m_composed; }

private:
    QSize DrawKeyed(QImage& target, const QRect& place, const StampOptions& options);
    QSize DrawComposed(QImage& target, const QRect& place, const StampOptions& options);

    bool m_ddbLimit;
    std::function<void()> m_onTooLarge;
    MetafileRenderer m_renderMetafile;
    Picture m_picture;
    Color m_keyColor = kNoColor;
    bool m_composed = false;
};

}  // namespace kuralim::pictures
