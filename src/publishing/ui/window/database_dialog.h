#pragma once

#include <QDialog>

#include "publishing/core/settings/work_copy.h"

class QCheckBox;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::publishing {

class NameBoxes;

/// A database's own name rule, and how it is reached when it is left out of the list of all databases.
class CDatabaseSpecialDlg : public QDialog {
public:
    CDatabaseSpecialDlg(QWidget* parent, WorkCopy& work, Entry database);

    void accept() override;

private:
    void OnUnlistedClicked(bool unlisted);
    void UpdateControls();
    bool AcceptsStartPage();

    WorkCopy& m_work;
    Entry m_database;
    bool m_hasMap;
    NameBoxes* m_names;
    QCheckBox* m_unlisted;
    QCheckBox* m_noList;
    QCheckBox* m_noMap;
    desktop::EntryField* m_startPage;
    desktop::EntryField* m_endAddress;
    /// What the two fields show again when they are switched back on.
    Sjis m_keptStartPage;
    Sjis m_keptEndAddress;
};

}  // namespace kuralim::publishing
