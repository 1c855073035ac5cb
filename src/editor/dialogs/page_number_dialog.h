#pragma once

#include <QDialog>
#include <optional>

#include "editor/messages/messages.h"

namespace kuralim::editor {

class PageStepField;

/// Asks for one of the note's pages by number. Pages count from 0 here, and from 1 on the screen.
class PageNumberQuestion : public QDialog {
public:
    std::optional<int> Run();

    void accept() override;

protected:
    PageNumberQuestion(const Messages& messages, const QString& caption, int currentPage, int pageCount);

private:
    const Messages& m_messages;
    int m_currentPage;
    PageStepField* m_page;
};

class CJumpPageDlg : public PageNumberQuestion {
public:
    CJumpPageDlg(const Messages& messages, int currentPage, int pageCount)
        : PageNumberQuestion(messages, "どのページにジャンプする？", currentPage, pageCount) {}
};

class CPageNumberDlg : public PageNumberQuestion {
public:
    CPageNumberDlg(const Messages& messages, int currentPage, int pageCount)
        : PageNumberQuestion(messages, "このページを何ページにする？", currentPage, pageCount) {}
};

}  // namespace kuralim::editor
