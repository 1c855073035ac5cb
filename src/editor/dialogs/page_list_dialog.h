#pragma once

#include <QDialog>

#include "editor/dialogs/page_list.h"
#include "editor/messages/messages.h"

namespace kuralim::editor {

struct PageListResult {
    /// The old numbers of the pages that are left, in their new order. Empty when all were deleted.
    std::vector<int> order;
    /// Where the selected page now is.
    int position = 0;
};

/// Chooses a page, or reorders and deletes pages. It never touches the note. Pages count from 0.
class CPageListDlg : public QDialog {
public:
    struct Options {
        int pageCount = 1;
        int currentPage = 0;
        bool reorder = false;
        bool threeRows = false;
    };

    CPageListDlg(const Messages& messages, const Options& options, CPageListWnd::PageRenderer render);

    std::optional<PageListResult> Run();

private:
    CPageListWnd* m_list;
};

}  // namespace kuralim::editor
