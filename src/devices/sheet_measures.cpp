#include "devices/sheet_measures.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include "page/fonts.h"

namespace kuralim::desktop {
namespace {

constexpr int kBandPoints = 10;
constexpr int kBoldPoints = 14;
constexpr int kTitlePoints = 20;

}  // namespace

QSize PrintableArea(const QPaintDevice& paper) {
    return {paper.width(), paper.height()};
}

SheetFonts::SheetFonts(const QPaintDevice& paper, const SheetLettering& lettering)
    : m_paper(paper),
      m_lettering(lettering),
      m_band(OfPoints(kBandPoints)),
      m_small(OfPoints(lettering.smallPoints)),
      m_bold(OfPoints(kBoldPoints, QFont::Bold)),
      m_title(OfPoints(kTitlePoints, QFont::ExtraBold)) {
    m_title.setUnderline(true);
    m_measures = {.paper = PrintableArea(paper),
                  .dpi = paper.logicalDpiY(),
                  .bandLine = LineHeight(m_band),
                  .smallLine = LineHeight(m_small),
                  .boldLine = LineHeight(m_bold),
                  .titleLine = LineHeight(m_title)};
}

QFont SheetFonts::OfPoints(int points, QFont::Weight weight) const {
    QFont font =
        page::FontOfFace(Sjis::FromUtf8(m_lettering.face), page::PixelsOfPoints(points, m_paper.logicalDpiY()));
    font.setWeight(weight);
    return font;
}

int SheetFonts::LineHeight(const QFont& font) const {
    return QFontMetrics(font, &m_paper).height();
}

int SheetFonts::Width(const QFont& font, const QString& text) const {
    return QFontMetrics(font, &m_paper).horizontalAdvance(text);
}

}  // namespace kuralim::desktop
