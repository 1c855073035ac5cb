#pragma once

#include <QDialog>

#include "publishing/core/settings/work_copy.h"

class QCheckBox;
class QListWidget;

// The small dialogs of the settings program. "変更" writes to the work copy.

namespace kuralim::publishing {

class NameBoxes;

/// What holds for every board and database without settings of its own.
class CStandardSettingsDlg : public QDialog {
public:
    CStandardSettingsDlg(QWidget* parent, WorkCopy& work);

    void accept() override;

private:
    void EditHeader(Section section);

    WorkCopy& m_work;
    NameBoxes* m_names;
    QCheckBox* m_excludeRobots;
};

class CBoardSpecialDlg : public QDialog {
public:
    CBoardSpecialDlg(QWidget* parent, WorkCopy& work, Entry board);

    void accept() override;

private:
    WorkCopy& m_work;
    Entry m_board;
    NameBoxes* m_names;
};

/// Opens one of the site's start pages in the browser.
class COpenSiteDlg : public QDialog {
public:
    COpenSiteDlg(QWidget* parent, const WorkCopy& work);

    void accept() override;

private:
    Path m_siteRoot;
    std::vector<Sjis> m_pages;
    QListWidget* m_list;
};

}  // namespace kuralim::publishing
