#pragma once

#include <QDialog>
#include <optional>

#include "client/shell/link/server_link.h"

class QListWidget;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// Asks for the name of a note folder and offers the school's subjects. The name is not checked here.
class CNoteFolderNameDlg : public QDialog {
public:
    CNoteFolderNameDlg(QWidget* parent, ServerLink& link, const Sjis& caption, const Sjis& initialName = {});

    /// Nothing when the user gives up, or after telling the teacher that the school has no subjects.
    std::optional<Sjis> Ask();

private:
    desktop::EntryField* m_name;
    QListWidget* m_subjects;
};

}  // namespace kuralim::client
