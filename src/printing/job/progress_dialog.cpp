#include "printing/job/progress_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "desktop/look.h"

namespace kuralim::printing {
namespace {

/// Fixed, so that the button stays under the pointer while the titles change.
constexpr int kTextWidth = 360;

}  // namespace

CPrintProgressDlg::CPrintProgressDlg(QWidget* owner)
    : QDialog(owner), m_text(desktop::TextLabel({}, desktop::TextRole::Heading)) {
    setWindowTitle("印刷中・・・");
    m_text->setFixedWidth(kTextWidth);
    auto* cancel = new desktop::PictureButton("やめる", "common/cancel");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &CPrintProgressDlg::OnCancelButton);

    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(16);
    layout->addWidget(desktop::PictureLabel("print/batch", {56, 56}));
    layout->addWidget(m_text);
    layout->addWidget(cancel);
}

void CPrintProgressDlg::ShowText(const QString& text) {
    m_text->setText(m_text->fontMetrics().elidedText(text, Qt::ElideRight, kTextWidth));
}

void CPrintProgressDlg::OnCancelButton() {
    m_cancelled = true;
    hide();
}

}  // namespace kuralim::printing
