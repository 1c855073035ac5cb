#include "desktop/entry_field.h"

#include <QValidator>

#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

class StorableValidator : public QValidator {
public:
    StorableValidator(std::size_t maxBytes, QObject* parent) : QValidator(parent), m_maxBytes(maxBytes) {}

    /// New characters stand just before the cursor, so that is where a text that is too long is cut.
    State validate(QString& text, int& cursor) const override {
        const QString tail = StorableText(text.mid(cursor), m_maxBytes);
        const QString head = StorableText(text.left(cursor), m_maxBytes - ToSjis(tail).size());
        text = head + tail;
        cursor = static_cast<int>(head.size());
        return Acceptable;
    }

private:
    std::size_t m_maxBytes;
};

}  // namespace

QString StorableText(const QString& text, std::size_t maxBytes) {
    return ToQt(ToSjis(text).Left(maxBytes));
}

EntryField::EntryField(const QString& label, std::size_t maxBytes, QWidget* parent) : QLineEdit(parent) {
    setAccessibleName(label);
    setValidator(new StorableValidator(maxBytes, this));
}

void EntryField::SetValue(const Sjis& value) {
    m_original = value;
    setText(ToQt(value));
}

Sjis EntryField::Value() const {
    return text() == ToQt(m_original) ? m_original : ToSjis(text());
}

}  // namespace kuralim::desktop
