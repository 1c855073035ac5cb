#pragma once

#include <QRect>
#include <memory>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "pictures/dib.h"

namespace kuralim::pictures {

enum class GifResult { Ok = 0, NoMemory = 101, BadData = 105 };

/// What a graphic control extension asks to be done with a frame's area. Files may hold values up to 7.
enum class GifDisposal { Unspecified = 0, Keep = 1, RestoreBackground = 2, RestorePrevious = 3 };

/// One image of a GIF file.
struct GifFrame {
    Dib dib;
    /// The colour that was given to the transparent index, and that no other entry has.
    Color key = kNoColor;
    /// Its place in the logical screen.
    QRect rect;
    /// In hundredths of a second.
    int delay = 0;
    GifDisposal disposal = GifDisposal::Unspecified;
};

/// Walks the images of a GIF file once, from the first. `file` must outlive the reader.
class GifReader {
public:
    explicit GifReader(ByteView file);

    /// The logical screen; 0 x 0 when the data is no GIF.
    QSize ScreenSize() const { return m_screen; }

    /// Decodes the next image. One that is cut or damaged inside its data is Ok, with the rest in the background
    /// index. Past the last image the result is BadData; above `sizeLimit` at four bytes a pixel, NoMemory.
    GifResult Next(GifFrame& frame, std::int64_t sizeLimit = kMaxPictureBytes);

    /// Passes over the next image without decoding it and gives its place; nothing past the last one.
    std::optional<QRect> Skip();

private:
    friend std::optional<Bytes> CropStillGif(ByteView file);

    friend std::optional<Bytes> CutStillGifToScreen(ByteView file);

    struct Control {
        bool transparent = false;
        int transparentIndex = 0;
        int delay = 0;
        GifDisposal disposal = GifDisposal::Unspecified;
    };
    struct Image;

    std::optional<Image> FindImage();
    std::optional<Image> ReadImage(bool hasOwnControl);
    bool ReadControl();
    std::optional<ByteView> Take(std::size_t count);
    std::optional<ByteView> TakeColorTable(int flags);
    ByteView TakeSubBlocks();

    ByteView m_rest;
    /// The signature, where the file proper begins.
    const std::uint8_t* m_start;
    QSize m_screen{0, 0};
    ByteView m_globalTable;
    int m_backgroundIndex = 0;
    Control m_control;
};

/// Decodes image `number` (from 1).
GifResult LoadGif(ByteView file, int number, GifFrame& frame);

/// Whether the file holds at least two images.
bool CheckGif(ByteView file);

/// The logical screen; 0 x 0 when the data is no GIF.
QSize GetGifSize(ByteView file);

/// A GIF of one image with its logical screen made that image and the image put at its corner, so that a browser
/// shows the still as every program here does. Nothing for an animation or data that holds no image.
std::optional<Bytes> CropStillGif(ByteView file);

/// A GIF of one image that reaches beyond its logical screen, written anew with its image cut to that screen, as every
/// program here shows it; a browser would enlarge the screen to hold the image instead. Nothing for a GIF whose image
/// lies within its screen, for an animation and for data whose image cannot be decoded. A GIF without a screen is
/// shown on its image's, so it goes out as `CropStillGif` makes it.
std::optional<Bytes> CutStillGifToScreen(ByteView file);

/// The frames of one animation, decoded when first asked for and then kept. Frames beyond a memory budget are decoded
/// anew on each pass, still without rescanning the file for every one. A frame larger than the logical screen counts
/// as broken: only the screen is shown, and a few bytes could otherwise ask for a huge picture at every step.
class GifFrames {
public:
    explicit GifFrames(Bytes file);

    QSize ScreenSize() const { return m_reader.ScreenSize(); }

    /// Image `number` (from 1), or null when there is none or it cannot be decoded. Valid until the next call.
    const GifFrame* Frame(int number);

private:
    std::shared_ptr<const Bytes> m_file;
    GifReader m_reader;
    int m_nextNumber = 1;
    std::vector<GifFrame> m_kept;
    std::size_t m_keptBytes = 0;
    GifFrame m_latest;
};

}  // namespace kuralim::pictures
