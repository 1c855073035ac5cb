#include "editor/dialogs/page_number_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "desktop/look.h"
#include "editor/dialogs/page_step_field.h"

namespace kuralim::editor {

PageNumberQuestion::PageNumberQuestion(const Messages& messages, const QString& caption, int currentPage, int pageCount)
    : QDialog(messages.Parent()),
      m_messages(messages),
      m_currentPage(currentPage),
      m_page(new PageStepField(pageCount)) {
    setWindowTitle(caption);
    auto* row = new QHBoxLayout;
    row->addWidget(desktop::PictureLabel("common/pages", {48, 48}));
    row->addWidget(new QLabel("ページ"));
    row->addWidget(m_page);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The question also stands in the dialog: a pupil may not read the title bar.
    layout->addWidget(desktop::TextLabel(caption, desktop::TextRole::Heading));
    layout->addLayout(row);
    desktop::AddDialogButtons(*this, *layout, "次へ");
    m_page->SetNumber(currentPage + 1);
    m_page->setFocus();
}

std::optional<int> PageNumberQuestion::Run() {
    return exec() == Accepted ? std::optional(m_page->Number() - 1) : std::nullopt;
}

void PageNumberQuestion::accept() {
    if (m_page->HoldsAPage()) {
        QDialog::accept();
        return;
    }
    m_messages.Confirm(MessageId::CannotJumpToPage);
    m_page->SetNumber(m_currentPage + 1);
    m_page->setFocus();
}

}  // namespace kuralim::editor
