#include "editor/dialogs/clipboard_text.h"

#include <QPainter>

#include "choosers/previews.h"
#include "desktop/clipboard.h"
#include "desktop/look.h"
#include "formats/note/page_text.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

constexpr int kLineHeight = page::PixelsOfPoints(12);

// The cell records with which styled text begins.
constexpr std::size_t kRecordSize = 12;
constexpr std::size_t kMostRecords = 5050;
constexpr std::size_t kCharacterAt = 4;
constexpr std::size_t kClipNumberAt = 4;
constexpr std::size_t kStyleAt = 7;
constexpr std::size_t kKindAt = 9;
constexpr std::size_t kLinkAt = 10;

/// Sets things side by side, hanging from the top of their line, and wraps at the area's edge.
class LineFlow {
public:
    LineFlow(QPainter& painter, QSize area) : m_painter(painter), m_area(area) {}

    bool IsFull() const { return m_next.y() >= m_area.height(); }

    QRect Place(QSize size) {
        if (m_next.x() > 0 && m_next.x() + size.width() > m_area.width()) {
            EndLine();
        }
        const QRect place(m_next, size);
        m_next.rx() += size.width();
        m_height = std::max(m_height, size.height());
        return place;
    }

    void EndLine() {
        m_next = {0, m_next.y() + m_height};
        m_height = kLineHeight;
    }

    void Write(const Sjis& character, int style = 0, bool linked = false) {
        QFont font = page::FontOfFace("ＭＳ ゴシック", kLineHeight);
        font.setBold((style & CellRecord::kBold) != 0);
        font.setItalic((style & CellRecord::kItalic) != 0);
        m_painter.setFont(font);
        m_painter.setPen(linked ? Qt::blue : Qt::black);
        const int width = static_cast<int>(character.size()) * kLineHeight / 2;
        m_painter.drawText(Place({width, kLineHeight}), Qt::TextDontClip, ToQt(character));
    }

private:
    QPainter& m_painter;
    QSize m_area;
    QPoint m_next;
    int m_height = kLineHeight;
};

void PaintPlainText(LineFlow& flow, const Sjis& text) {
    for (std::size_t at = 0; at < text.size() && !flow.IsFull(); at += text.CharSizeAt(at)) {
        if (text[at] == '\r') {
            flow.EndLine();
        } else if (text.View()[at] >= ' ') {
            flow.Write(text.Mid(at, text.CharSizeAt(at)));
        }
    }
}

/// Null for a cell that is no object mark.
const char* MarkOf(CellKind kind) {
    switch (kind) {
    case CellKind::Sound: return "mascot/sound";
    case CellKind::Movie: return "mascot/video";
    case CellKind::Video: return "mascot/player";
    case CellKind::Midi:
    case CellKind::Other: return "mascot/object";
    default: return nullptr;
    }
}

void PaintStyledText(QPainter& painter, QSize area, ByteView data, const std::function<Path(int)>& findPicture) {
    LineFlow flow(painter, area);
    for (std::size_t i = 0; i < std::min(data.size() / kRecordSize, kMostRecords) && !flow.IsFull(); ++i) {
        const ByteView record = data.subspan(i * kRecordSize, kRecordSize);
        const auto kind = static_cast<CellKind>(record[kKindAt]);
        if (kind == CellKind::Empty) {
            break;
        }
        if (kind == CellKind::SingleByte || kind == CellKind::DoubleByte) {
            const ByteView character = record.subspan(kCharacterAt, kind == CellKind::DoubleByte ? 2 : 1);
            flow.Write(Sjis::FromField(character), record[kStyleAt], record[kLinkAt] != 0);
        } else if (kind == CellKind::RowEnd) {
            flow.EndLine();
        } else if (kind == CellKind::Picture) {
            const QImage picture = choosers::ReadPreviewPicture(findPicture(record[kClipNumberAt]));
            const QImage shown = choosers::ReducedToFit(picture, area);
            painter.drawImage(flow.Place(shown.size()), shown);
        } else if (const char* mark = MarkOf(kind)) {
            desktop::DrawPicture(painter, mark, flow.Place({kLineHeight, kLineHeight}));
        }
    }
}

}  // namespace

choosers::CClipboardViewDlg::TextPainter MakeClipboardTextPainter(std::function<Path(int)> findPicture) {
    return [findPicture = std::move(findPicture)](QPainter& painter, QSize area) {
        if (desktop::ClipboardHasStyledText()) {
            PaintStyledText(painter, area, desktop::ClipboardStyledText(), findPicture);
            return true;
        }
        LineFlow flow(painter, area);
        PaintPlainText(flow, desktop::ClipboardText());
        return desktop::ClipboardHasText();
    };
}

}  // namespace kuralim::editor
