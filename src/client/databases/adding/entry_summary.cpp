#include "client/databases/adding/entry_summary.h"

#include <QGridLayout>
#include <QLabel>

#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

/// In bytes.
struct Widths {
    std::size_t title;
    std::size_t keyword;
};

constexpr std::size_t kKindBytes = 8;

Widths WidthsOf(SizeMode size) {
    return size == SizeMode::Small ? Widths{20, 8} : size == SizeMode::Medium ? Widths{30, 12} : Widths{38, 16};
}

void ShowText(QLabel& label, const Sjis& text) {
    label.setText(text.empty() ? "？" : ToQt(text));
}

}  // namespace

EntrySummary::EntrySummary() {
    setAccessibleName("加える情報");
    setObjectName("summary");
    setStyleSheet(QString("#summary { background: white; border: 2px solid %1; border-radius: 8px; }")
                      .arg(desktop::colour::kLine.name()));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setVerticalSpacing(2);
    int column = 0;
    const auto addColumn = [&](const QString& heading, int stretch) {
        auto* value = new QLabel;
        value->setTextFormat(Qt::PlainText);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(desktop::TextLabel(heading, desktop::TextRole::Small), 0, column);
        grid->addWidget(value, 1, column);
        grid->setColumnStretch(column++, stretch);
        return value;
    };
    m_number = addColumn("番号", 1);
    m_kind = addColumn("種類", 2);
    m_title = addColumn("題名", 5);
    for (QLabel*& keyword : m_keywords) {
        keyword = addColumn(&keyword == m_keywords.data() ? "キーワード" : "", 2);
    }
}

void EntrySummary::Show(const RecordUploadRequest& request, const Sjis& title, bool isParent, SizeMode size) {
    const Widths widths = WidthsOf(size);
    ShowText(*m_number, isParent ? Sjis("□") : Sjis());
    ShowText(*m_kind, request.category.Left(kKindBytes));
    ShowText(*m_title, FitText(title, widths.title, CutMark::Dots));
    for (std::size_t slot = 0; slot < m_keywords.size(); ++slot) {
        ShowText(*m_keywords[slot], request.keywords.At(slot).Left(widths.keyword));
    }
}

}  // namespace kuralim::client
