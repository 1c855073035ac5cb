#include "page/page_pass.h"

#include <new>
#include <optional>

#include "page/animations.h"
#include "page/object_marks.h"
#include "page/page_colours.h"
#include "page/picture_frame.h"
#include "page/picture_painter.h"

namespace kuralim::page {
namespace {

constexpr QColor kAbsentVideoColour(0xE8, 0xE4, 0xDA);
constexpr int kLargestPlayerMark = 64;

/// A GIF of two or more images, none above the limit and on a screen within it: a few bytes of GIF can claim images so
/// large that drawing them over and over would stall the program, or a screen that would push the text behind it off
/// the page, as printing and the site judge it. A GIF of one image is a still, cut to its logical screen.
bool IsAnimationWithin(ByteView file, std::int64_t sizeLimit) {
    if (pictures::RecognisePicture(file) != pictures::PictureFormat::Gif) {
        return false;
    }
    pictures::GifReader reader(file);
    // Without a screen its images have nowhere to play: it is shown still, as printing shows it.
    if (reader.ScreenSize().isEmpty() || pictures::ExceedsLimit(reader.ScreenSize(), sizeLimit)) {
        return false;
    }
    int images = 0;
    for (; const std::optional<QRect> image = reader.Skip(); ++images) {
        if (pictures::ExceedsLimit(image->size(), sizeLimit)) {
            return false;
        }
    }
    return images >= 2;
}

}  // namespace

PagePass::PagePass(const NotePage& page, const RenderOptions& options, GlyphFonts& fonts, RenderedPage& result)
    : m_page(page),
      m_options(options),
      m_fonts(fonts),
      m_result(result),
      m_painter(&result.image),
      m_flow(page.writingMode, page.grid, options.lineGap),
      m_colours(ColoursOfPage(page)),
      m_textColour(m_colours.text) {}

void PagePass::Draw() {
    DrawBackground();
    for (const NoteItem& item : m_page.items) {
        if (!m_flow.IsOnPage()) {
            break;
        }
        if (const auto* text = std::get_if<NoteText>(&item)) {
            DrawTextItem(text->bytes);
        } else {
            DrawObject(std::get<NoteObject>(item));
        }
    }
}

void PagePass::DrawBackground() {
    m_painter.fillRect(m_result.image.rect(), m_options.background ? ToQColor(m_colours.paper) : Qt::white);
    if (!m_page.background || m_page.background->drawing.empty()) {
        return;
    }
    if (m_options.drawing) {
        DrawDrawing(*m_options.drawing);
    } else if (const std::optional<Bytes> file = Load(m_page.background->drawing)) {
        if (const pictures::LoadedPicture loaded = pictures::DecodePicture(*file)) {
            DrawDrawing(loaded.picture);
        } else {
            Report(loaded.error);
        }
    }
}

void PagePass::DrawDrawing(const pictures::Picture& drawing) {
    if (m_options.background || !pictures::IsUniform(drawing.dib)) {
        DrawBackgroundPicture(m_painter, drawing, m_options.scale);
    }
}

void PagePass::DrawObject(const NoteObject& object) {
    switch (object.Kind()) {
    case ObjectKind::Unusable: break;
    case ObjectKind::Picture: DrawPictureItem(object); break;
    case ObjectKind::Video: PlaceEmbeddedItem(object); break;
    default: DrawMediaItem(object); break;
    }
}

void PagePass::DrawPictureItem(const NoteObject& object) {
    if (m_options.pictures && !object.file.empty()) {
        if (const auto decoded = m_options.pictures->find(object.file.Offset()); decoded != m_options.pictures->end()) {
            if (!DrawInlinePicture(m_painter, decoded->second, PlacePicture(object, decoded->second.screen),
                                   TwoColourRule::Stencil)) {
                Report(RenderFault::NoMemory);
            }
            return;
        }
    }
    std::optional<Bytes> file = Load(object.file);
    if (!file) {
        return;
    }
    const std::int64_t limit = PictureSizeLimit(m_options.settings);
    if (m_options.animations && !m_options.animations->IsFull() && IsAnimationWithin(*file, limit)) {
        StartAnimation(object, std::move(*file));
        return;
    }
    const pictures::LoadedPicture loaded = pictures::DecodePicture(*file, limit);
    if (!loaded) {
        Report(loaded.error);
        return;
    }
    if (!DrawInlinePicture(m_painter, loaded.picture, PlacePicture(object, loaded.picture.screen),
                           TwoColourRule::Stencil)) {
        Report(RenderFault::NoMemory);
    }
}

void PagePass::StartAnimation(const NoteObject& object, Bytes file) {
    const QSize screen = pictures::GetGifSize(file);
    if (screen.isEmpty() ||
        !m_options.animations->StartAnimation(std::move(file), PlacePicture(object, screen), m_result.image)) {
        Report(RenderFault::PictureDamaged);
    }
}

QRect PagePass::PlacePicture(const NoteObject& object, QSize naturalSize) {
    const bool hasSize = object.width >= 1 && object.height >= 1;
    const QRect place = m_flow.PlaceObject(hasSize ? QSize(object.width, object.height) : naturalSize).area;
    if (m_link) {
        m_result.hotspots.push_back({place, m_link});
    }
    if (const std::optional<QRect> frame =
            PictureFrame(m_options.settings, PageUse::Reading, place, m_link != nullptr)) {
        DrawPictureFrame(m_painter, m_options.settings, Scaled(*frame, m_options.scale), ToQColor(m_colours.link));
    }
    return Scaled(place, m_options.scale);
}

void PagePass::DrawMediaItem(const NoteObject& object) {
    const QRect place = m_flow.PlaceObject({kObjectMarkSize, kObjectMarkSize}).area;
    m_result.hotspots.push_back({place, m_link, object, ++m_markCount});
    if (!m_options.settings.transparentObjectIcon) {
        DrawObjectMark(m_painter, MarkOfObject(object), Scaled(place, m_options.scale));
    }
}

void PagePass::PlaceEmbeddedItem(const NoteObject& object) {
    if (m_options.videos) {
        if (const std::optional<QSize> panel = m_options.videos->Open(object)) {
            m_options.videos->Place(m_painter, m_flow.PlaceObject(*panel).area, m_options.scale);
            return;
        }
        m_result.missedVideo = true;
    }
    // The video keeps its room, so that the text around it stays where its author saw it.
    const QRect place =
        m_flow.PlaceObject(QSize(object.width, object.height).expandedTo({kObjectMarkSize, kObjectMarkSize})).area;
    const int side = std::min({place.width(), place.height(), kLargestPlayerMark});
    QRect mark(0, 0, side, side);
    mark.moveCenter(place.center());
    m_painter.fillRect(Scaled(place, m_options.scale), kAbsentVideoColour);
    DrawObjectMark(m_painter, ObjectMark::Player, Scaled(mark, m_options.scale));
}

std::optional<Bytes> PagePass::Load(const NotePayload& file) {
    std::optional<Result<Bytes>> read;
    try {
        read.emplace(file.Read());
    } catch (const std::bad_alloc&) {
        // A block of a note may be of any size that its file holds, and is read whole.
        Report(RenderFault::NoMemory);
        return std::nullopt;
    }
    Result<Bytes>& bytes = *read;
    if (!bytes) {
        Report(bytes.Error().IsDamaged() ? RenderFault::Truncated : RenderFault::ReadFailed);
        return std::nullopt;
    }
    return std::move(*bytes);
}

void PagePass::Report(pictures::PictureError error) {
    switch (error) {
    case pictures::PictureError::TooLarge: m_result.skippedLargePicture = true; break;
    case pictures::PictureError::NotAPicture: Report(RenderFault::PictureUnknown); break;
    case pictures::PictureError::NoMemory: Report(RenderFault::NoMemory); break;
    default: Report(RenderFault::PictureDamaged); break;
    }
}

void PagePass::Report(RenderFault fault) {
    if (m_result.fault == RenderFault::None) {
        m_result.fault = fault;
    }
}

}  // namespace kuralim::page
