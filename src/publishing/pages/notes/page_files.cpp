#include "publishing/pages/notes/page_files.h"

#include <algorithm>
#include <array>

#include "base/format.h"
#include "page/renderer.h"
#include "pictures/drawing.h"
#include "pictures/gif.h"
#include "pictures/picture.h"
#include "pictures/png.h"

namespace kuralim::publishing {
namespace {

using Role = ExportedFile::Role;

constexpr int kMaxPictures = 96;
constexpr int kMaxMediaNumber = 255;
constexpr QSize kLargestPlace(INT16_MAX, INT16_MAX);

/// Types that a web server would run, or a browser would show as a page of this site.
constexpr std::array kActiveTypes{"htm", "sht", "xht", "svg", "xml", "js", "php", "pht", "cgi", "pl", "asp", "jsp"};

Sjis SafeExtension(const NoteObject& object) {
    const Sjis type = object.Extension().Lower();
    const bool isActive = std::ranges::find(kActiveTypes, type.Raw()) != kActiveTypes.end();
    return type.empty() || isActive ? Sjis(".dat") : Sjis(".") + type;
}

Sjis PictureExtension(const NotePayload& picture) {
    const Bytes head = picture.Head(8);
    if (AsChars(head).starts_with("BM")) {
        return {};
    }
    if (AsChars(head).starts_with("GIF")) {
        return ".gif";
    }
    return pictures::HasPngSignature(head) ? Sjis(".png") : Sjis(".jpg");
}

/// As the viewer lays it out: a GIF takes the room of its logical screen, its image where it lies there. One that the
/// viewer cannot draw takes none, whatever size its header claims.
QSize PictureSize(const NotePayload& picture, std::optional<std::int64_t> sizeLimit) {
    const Bytes bytes = picture.Read().ValueOr({});
    return pictures::DecodePicture(bytes, sizeLimit) ? pictures::MeasurePicture(bytes).boundedTo(kLargestPlace)
                                                     : QSize(0, 0);
}

/// A browser enlarges the screen of a still GIF to hold an image that reaches beyond it, where the viewer cuts the
/// image to the screen; such a GIF goes out cut.
NotePayload AsTheViewerShowsIt(const NotePayload& picture) {
    if (pictures::RecognisePicture(picture.Head(8)) != pictures::PictureFormat::Gif) {
        return picture;
    }
    std::optional<Bytes> cut = pictures::CutStillGifToScreen(picture.Read().ValueOr({}));
    return cut ? NotePayload::FromBytes(*std::move(cut)) : picture;
}

/// The viewer tiles a page with a drawing's image alone, where a browser tiles a GIF's logical screen: a still goes out
/// on its image's screen, the image at its corner.
NotePayload AsTheViewerTilesIt(const NotePayload& drawing) {
    if (pictures::RecognisePicture(drawing.Head(8)) != pictures::PictureFormat::Gif) {
        return drawing;
    }
    std::optional<Bytes> cropped = pictures::CropStillGif(drawing.Read().ValueOr({}));
    return cropped ? NotePayload::FromBytes(*std::move(cropped)) : drawing;
}

void ApplyFrame(const NoteObject& object, const DeskSettings::Drawing& drawing, ExportedFile& file) {
    if (object.block == NoteObject::Block::Wave) {
        file.role = Role::Sound;
    } else if (object.frame == NoteObject::Frame::None) {
        file.role = Role::Attachment;
    } else if (object.frame == NoteObject::Frame::Picture) {
        const QSize own = PictureSize(object.file, page::PictureSizeLimit(drawing));
        file.role = Role::SizedPicture;
        // Nor does a stored size give room to a picture that is not drawn.
        file.size = own.isEmpty() ? own
                                  : QSize(object.width > 0 ? object.width : own.width(),
                                          object.height > 0 ? object.height : own.height());
    } else {
        file.role = Role::Player;
        file.size = QSize(object.width, object.height).expandedTo({page::kObjectMarkSize, page::kObjectMarkSize});
        file.options = object.options;
    }
}

}  // namespace

page::ObjectMark ExportedFile::Mark() const {
    const Sjis extension = Extension();
    if (extension == ".wav") {
        return page::ObjectMark::Sound;
    }
    const bool isMovie = role == Role::Sound || IsVideoType(extension.Mid(1).Upper()) || extension == ".mov";
    return isMovie ? page::ObjectMark::Movie : page::ObjectMark::Other;
}

std::optional<ExportedFile> PageFiles::Export(const NoteObject& object) {
    if (object.block == NoteObject::Block::Picture || object.block == NoteObject::Block::Bubble) {
        if (m_pictureNumber == kMaxPictures) {
            return std::nullopt;
        }
        return WritePictureFile(Format("img/kng%02x%02x", m_page, ++m_pictureNumber), object.file, true);
    }
    if (m_mediaNumber == kMaxMediaNumber) {
        return std::nullopt;
    }
    const Sjis extension = object.block == NoteObject::Block::Typed ? SafeExtension(object) : Sjis();
    const bool isPicture = object.block == NoteObject::Block::Typed && object.frame == NoteObject::Frame::Picture;
    std::optional<ExportedFile> file =
        WriteMediaFile(Format("knw%02x%02x", m_page, ++m_mediaNumber),
                       isPicture ? AsTheViewerShowsIt(object.file) : object.file, extension);
    if (file) {
        ApplyFrame(object, m_conversion.drawing, *file);
    }
    return file;
}

std::optional<ExportedFile> PageFiles::ExportBackground(const NotePayload& drawing) {
    return drawing.empty() ? std::nullopt : WritePictureFile(Format("img/knb%04x", m_page), drawing, false);
}

std::optional<ExportedFile> PageFiles::ExportMusic(const NotePayload& music) {
    return WriteMediaFile(Format("knm%04x", m_page), music, {});
}

std::optional<ExportedFile> PageFiles::SavePageImage(const QImage& canvas) {
    std::optional<Bytes> png = pictures::EncodePng(pictures::DibFromDC(canvas));
    return png ? ExportBackground(NotePayload::FromBytes(*std::move(png))) : std::nullopt;
}

std::optional<ExportedFile> PageFiles::WritePictureFile(const Sjis& stem, const NotePayload& picture,
                                                        bool standsInText) {
    if (!standsInText) {
        // Judged by no size limit, as the viewer judges a drawing, and measured as it tiles the page.
        const NotePayload tile = AsTheViewerTilesIt(picture);
        std::optional<ExportedFile> file = Write(stem + PictureExtension(picture), tile);
        if (file) {
            file->size = PictureSize(tile, std::nullopt);
        }
        return file;
    }
    std::optional<ExportedFile> file = Write(stem + PictureExtension(picture), AsTheViewerShowsIt(picture));
    if (file) {
        file->size = PictureSize(picture, page::PictureSizeLimit(m_conversion.drawing));
    }
    return file;
}

std::optional<ExportedFile> PageFiles::WriteMediaFile(const Sjis& stem, const NotePayload& media,
                                                      const Sjis& givenExtension) {
    switch (RecogniseRiffOrMidi(media)) {
    case RiffOrMidi::Wave: return Write(stem + ".wav", media);
    case RiffOrMidi::Avi: return Write(stem + ".avi", media);
    case RiffOrMidi::Midi: return Write(stem + ".mid", media);
    default: return givenExtension.empty() ? std::nullopt : Write(stem + givenExtension, media);
    }
}

std::optional<ExportedFile> PageFiles::Write(const Sjis& address, const NotePayload& contents) {
    SiteFiles& files = m_conversion.files;
    if (files.Write(m_conversion.folder / address, contents)) {
        return ExportedFile{.address = address, .contents = contents};
    }
    // On a full disk every further file would bring another box.
    if (files.FailureCount() == 1) {
        files.Watcher().Tell("ERROR", Format("%s が作成出来ません", address));
    }
    return std::nullopt;
}

}  // namespace kuralim::publishing
