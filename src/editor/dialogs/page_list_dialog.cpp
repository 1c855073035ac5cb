#include "editor/dialogs/page_list_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "desktop/look.h"
#include "formats/japanese_text.h"

namespace kuralim::editor {

CPageListDlg::CPageListDlg(const Messages& messages, const Options& options, CPageListWnd::PageRenderer render)
    : QDialog(messages.Parent()),
      m_list(new CPageListWnd(options.pageCount, std::move(render), options.threeRows ? 3 : 2)) {
    setWindowTitle(options.reorder ? "ページのならびかえ" : "どのページにジャンプする？");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (options.reorder) {
        layout->addWidget(desktop::TextLabel("ページをならびかえよう。（マウスで選んで動かし「次へ」をおそう）",
                                             desktop::TextRole::Heading));
        m_list->AllowReordering([&messages](int position) {
            return messages.Ask(Format("「%sページ」をすてます。本当にいいの？", ToWideDigits(position + 1)));
        });
    }
    layout->addWidget(m_list);
    desktop::AddDialogButtons(*this, *layout, "次へ");
    m_list->setCurrentRow(std::clamp(options.currentPage, 0, options.pageCount - 1));
    m_list->setFocus();
    connect(m_list, &QListWidget::doubleClicked, this, &QDialog::accept);
}

std::optional<PageListResult> CPageListDlg::Run() {
    QTimer::singleShot(0, m_list, [this] { m_list->scrollToItem(m_list->currentItem(), QListWidget::PositionAtTop); });
    if (exec() != Accepted) {
        return std::nullopt;
    }
    return PageListResult{m_list->Order(), m_list->currentRow()};
}

}  // namespace kuralim::editor
