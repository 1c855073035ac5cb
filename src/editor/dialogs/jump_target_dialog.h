#pragma once

#include <QDialog>
#include <functional>

#include "editor/messages/messages.h"

class QComboBox;
class QLabel;
class QStackedWidget;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::editor {

class PageStepField;

/// Where a jump button leads: to a page of this note or, with `page` 0, to `target`.
struct JumpLink {
    int page = 0;  ///< From 1.
    Sjis target;
    Sjis message;  ///< Empty for none.

    bool operator==(const JumpLink&) const = default;
};

/// The characters that are to become a jump button.
struct JumpSelection {
    Sjis text;
    /// From the selection's start on, with a carriage return at each row's end.
    Sjis textToPageEnd;
    /// What they carry now; a target counts before a page.
    JumpLink link;
    int currentPage = 0;  ///< From 0.
    int pageCount = 1;
    /// [Editer] NoteJumpUrl: the address field also shows targets that are no web addresses.
    bool showsAnyTarget = false;
};

enum class LinkResult { Linked, TooManyMessages, TooManyTargets };

class CJumpTargetDlg : public QDialog {
public:
    /// Changes the document in one step, or not at all when one of the page's lists is full; shows no message.
    using Linker = std::function<LinkResult(const JumpLink& link)>;

    /// `linker` is only given a sound link, and never one to the current page.
    CJumpTargetDlg(const Messages& messages, JumpSelection selection, Linker linker);

    /// Whether the document was changed.
    bool Run();

    void accept() override;

private:
    /// In the order of the drop-down list.
    enum class Kind { Page, Information, WebPage };

    Kind ChosenKind() const;
    Kind InitialKind() const;
    QWidget* TargetField() const;
    void ShowKind();
    void FillAddress();
    std::optional<MessageId> ReadLink(JumpLink& link) const;
    void Refuse(MessageId reason, QWidget* field);

    const Messages& m_messages;
    JumpSelection m_selection;
    Linker m_linker;
    bool m_linked = false;
    QComboBox* m_kind;
    QStackedWidget* m_forms;
    PageStepField* m_page;
    desktop::EntryField* m_number;
    PageStepField* m_informationPage;
    desktop::EntryField* m_address;
    desktop::EntryField* m_message;
};

}  // namespace kuralim::editor
