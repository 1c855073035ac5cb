#pragma once

#include <QImage>

#include "base/sjis.h"
#include "pictures/color.h"

class QFont;

namespace kuralim::paint {

struct TextFont {
    Sjis face = "ＭＳ 明朝";
    int points = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    QFont ToFont() const;
    bool operator==(const TextFont&) const = default;
};

/// A text as the text tool lays it.
struct TextStyle {
    /// Lines end in CR LF.
    Sjis text;
    TextFont font;
    /// Lines run downwards, from right to left.
    bool vertical = false;
};

/// The size of the text's outline.
QSize MeasureText(const TextStyle& style);

/// The letters in one colour with hard edges, on a transparent ground; at most the top-left `limit` of them.
QImage RenderText(const TextStyle& style, pictures::Color color, QSize limit);

}  // namespace kuralim::paint
