#include "page/vertical_forms.h"

#include <hb.h>

#include <array>

namespace kuralim::page {
namespace {

hb_blob_t* ReadTable(hb_face_t*, hb_tag_t tag, void* font) {
    std::array<char, 5> name{};
    hb_tag_to_string(tag, name.data());
    const QByteArray table = static_cast<const QRawFont*>(font)->fontTable(name.data());
    return hb_blob_create(table.constData(), table.size(), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
}

}  // namespace

VerticalForms::VerticalForms(const QRawFont& font) : m_font(font) {
    hb_face_t* face = hb_face_create_for_tables(ReadTable, &m_font, nullptr);
    m_shaper = hb_font_create(face);
    hb_face_destroy(face);
}

VerticalForms::~VerticalForms() {
    hb_font_destroy(m_shaper);
}

quint32 VerticalForms::GlyphOf(QChar character) const {
    const std::uint16_t unit = character.unicode();
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, &unit, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_script(buffer, HB_SCRIPT_HIRAGANA);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_shape(m_shaper, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    const quint32 glyph = count == 1 ? glyphs[0].codepoint : 0;
    hb_buffer_destroy(buffer);
    return glyph;
}

}  // namespace kuralim::page
