#pragma once

#include "pictures/stamp_picture.h"

namespace kuralim::pictures {

/// The client's way of getting a picture file onto the screen.
class CPictureLoader {
public:
    /// With `ddbLimit`, LoadPicture refuses very large pictures and calls `onTooLarge`.
    explicit CPictureLoader(bool ddbLimit = true, std::function<void()> onTooLarge = {});

    /// Draws a picture file as CStampPicture::Load does.
    QSize LoadPicture(QImage& target, const Path& file, const QRect& place, StampBackground background,
                      Turn turn = Turn::None);
    Color GetTransparentColour() const { return m_stamp.GetKeyColor(); }
    bool WasFlattened() const { return m_stamp.IsComposed(); }

    /// Fills `destination` white, then draws the part `source` of a BMP or PNG file into it. Other files draw nothing.
    void DrawFile(QImage& target, const Path& file, const QRect& destination, const QRect& source) const;

    /// Converts a PNG file into a BMP file of at most 8 bits a pixel.
    bool PngFileToBmp(const Path& pngFile, const Path& bmpFile) const;

private:
    /// The picture of a file, flattened onto the background colour.
    Dib Flatten(Picture picture) const;

    CStampPicture m_stamp;
    /// Under an opaque picture, and where a blended one has no background of its own.
    static constexpr Color kBackgroundColour = kWhite;
};

}  // namespace kuralim::pictures
