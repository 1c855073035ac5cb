#include "editor/dialogs/page_list_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "formats/japanese_text.h"

namespace kuralim::editor {

CPageListDlg::CPageListDlg(const Messages& messages, const Options& options, CPageListWnd::PageRenderer render)
    : QDialog(messages.Parent()),
      m_list(new CPageListWnd(options.pageCount, std::move(render), options.threeRows ? 3 : 2)) {
    setWindowTitle(options.reorder ? "ページのならびかえ" : "どのページにジャンプする？");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_list);
    // Above the pages, the buttons stay in reach however far the list has scrolled.
    const desktop::DialogButtons buttons = desktop::AddDialogButtonsAboveStrip(*this, *layout, "次へ");
    if (options.reorder) {
        // In the dialogs' own face, already larger than the bar's, so that the hint and the buttons share the row.
        auto* hint = new QLabel("ページをならびかえよう。（マウスで選んで動かし「次へ」をおそう）");
        hint->setTextFormat(Qt::PlainText);
        buttons.row->insertWidget(0, hint, 0, Qt::AlignVCenter);
        m_list->AllowReordering([&messages](int position) {
            return messages.Ask(Format("「%sページ」をすてます。本当にいいの？", ToWideDigits(position + 1)));
        });
    }
    // The third row of pages only where the screen holds it; a 640x480 screen at the largest size does not.
    layout->activate();
    if (options.threeRows && sizeHint().height() > desktop::ScreenRoom(*this).height()) {
        m_list->SetVisibleRows(2);
    }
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
