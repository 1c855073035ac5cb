#include "editor/dialogs/page_step_field.h"

#include <QBoxLayout>
#include <algorithm>

#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"

namespace kuralim::editor {
namespace {

constexpr int kMostDigits = 2;
constexpr int kFieldWidth = 52;

}  // namespace

Sjis NormalizeNumberInput(const Sjis& text, bool digitsOnly) {
    Sjis number = text;
    for (const Sjis& mark : std::initializer_list<Sjis>{"、", "，", "。", ","}) {
        if (number.Contains(mark)) {
            number = number.Before(mark) + "." + number.After(mark);
        }
    }
    Sjis result;
    for (const std::uint16_t code : ToSingleByte(number).Codes()) {
        if (!digitsOnly || (code >= '0' && code <= '9')) {
            result.AppendCode(code);
        }
    }
    return result;
}

PageStepField::PageStepField(int lastPage) : m_lastPage(lastPage), m_field(new desktop::EntryField("ページ")) {
    m_field->setMaxLength(kMostDigits);
    m_field->setFixedWidth(kFieldWidth);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusProxy(m_field);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(3);
    row->addWidget(m_field);
    const auto addStep = [&](const QString& text, const QString& picture, const std::function<int()>& page) {
        auto* button = new desktop::PictureButton(text, picture, desktop::PictureButton::Layout::PictureOnly);
        button->setIconSize({20, 20});
        connect(button, &QPushButton::clicked, this, [this, page] { StepTo(page()); });
        row->addWidget(button);
    };
    addStep("|<", "common/first", [] { return 1; });
    addStep("≪", "common/arrow_left", [this] { return Number() - 1; });
    addStep("≫", "common/arrow_right", [this] { return Number() + 1; });
    addStep(">|", "common/last", [this] { return m_lastPage; });
}

void PageStepField::SetNumber(int page) {
    m_field->setText(QString::number(page));
    m_field->selectAll();
}

int PageStepField::Number() const {
    return NormalizeNumberInput(m_field->Value(), true).ToInt();
}

void PageStepField::StepTo(int page) {
    SetNumber(std::clamp(page, 1, std::max(m_lastPage, 1)));
    m_field->setFocus();
}

}  // namespace kuralim::editor
