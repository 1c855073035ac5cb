#pragma once

#include <QRawFont>

struct hb_font_t;

namespace kuralim::page {

/// Finds the glyphs that a font has for vertical writing, such as those of 、。「」 and ー. Qt does not offer them.
class VerticalForms {
public:
    explicit VerticalForms(const QRawFont& font);
    VerticalForms(const VerticalForms&) = delete;
    VerticalForms& operator=(const VerticalForms&) = delete;
    ~VerticalForms();

    /// The ordinary glyph where there is no other; 0 when the font lacks the character.
    quint32 GlyphOf(QChar character) const;

private:
    QRawFont m_font;
    hb_font_t* m_shaper;
};

}  // namespace kuralim::page
