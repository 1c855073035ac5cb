#include "editor/core/window/composition.h"

#include <QInputMethodEvent>
#include <QTextFormat>

#include "pictures/qt_text.h"

namespace kuralim::editor {

void Composition::Update(const QInputMethodEvent& event, const TextEditor& text) {
    const QString& preedit = event.preeditString();
    const Sjis storable = ToSjis(preedit);
    m_active = !storable.empty();
    if (!m_active) {
        return;
    }
    m_text = text.Preview(storable, m_grid);
    m_clause = {};
    m_caret = m_text.end;
    const auto placeOf = [&](int position) {
        return m_grid.PositionOf(m_grid.IndexOf(m_text.start) + ToSjis(preedit.left(position)).Codes().size());
    };
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_caret = placeOf(attribute.start);
        } else if (attribute.type == QInputMethodEvent::TextFormat &&
                   qvariant_cast<QTextFormat>(attribute.value).background().style() != Qt::NoBrush) {
            m_clause = {placeOf(attribute.start), placeOf(attribute.start + attribute.length)};
        }
    }
}

QRegion Composition::Marks() const {
    QRegion marks(CaretRect());
    for (const QRect& row : m_grid.RangeRects(m_text.start, m_text.end)) {
        marks += m_grid.IsVertical() ? QRect(row.right(), row.top(), 1, row.height())
                                     : QRect(row.left(), row.bottom(), row.width(), 1);
    }
    for (const QRect& row : m_grid.RangeRects(m_clause.start, m_clause.end)) {
        marks += row;
    }
    return marks;
}

}  // namespace kuralim::editor
