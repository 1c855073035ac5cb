#pragma once

#include <QImage>
#include <QRect>

#include "pictures/picture.h"

/// Between pictures and the RGB32 images that windows and pages are drawn into. Wherever a place is given as a
/// rectangle, an empty one means "at its top-left corner, at the natural size".
namespace kuralim::pictures {

/// An RGB32 image; with transparency an ARGB32 one, ready for any QPainter.
QImage ToImage(const Dib& dib, Transparency transparency = {});

/// The picture's whole screen as ToImage makes it; transparent around a GIF image that does not fill it.
QImage ToImage(const Picture& picture);

/// Captures `area` (empty: all) of an image as a 24-bit picture. What lies outside the image is black.
Dib DibFromDC(const QImage& image, const QRect& area = {});

/// A 32-bit picture that keeps the image's alpha.
Dib DibWithAlpha(const QImage& image);

/// Resamples an opaque picture smoothly into a 24-bit one; empty for a size that cannot be.
Dib DibToBitmap(const Dib& dib, QSize size);

/// Lays an ARGB32 or RGB32 image over `target` at `position`, with the arithmetic of Blend.
void BlendImage(QImage& target, const QImage& image, QPoint position);

/// Draws a picture, leaving out the pixels of `key`. Opaque pictures are stretched smoothly, keyed ones by nearest
/// neighbour so that the key does not smear.
void DrawDib(QImage& target, const Dib& dib, const QRect& place, Color key = kNoColor);

/// Where the part `frame` of a GIF's logical screen falls when the screen is drawn at `place`.
QRect PlaceFrame(const QRect& frame, QSize screen, const QRect& place);

/// Draws a picture's screen at `place` over what `target` shows, with any kind of transparency.
void DrawPicture(QImage& target, const Picture& picture, const QRect& place);

/// A picture as a page's background shows it: opaque, with white for whatever is transparent.
QImage ToBackgroundTile(const Picture& picture);

/// Covers `area` with that tile, from its top-left corner.
void TilePicture(QImage& target, const Picture& picture, const QRect& area);

void FillRectColor(QImage& target, const QRect& area, Color color);

/// A colour near white that no pixel of `area` (empty: all) has, to serve as a key colour.
std::optional<Color> FindUnusedColor(const QImage& image, const QRect& area = {});

}  // namespace kuralim::pictures
