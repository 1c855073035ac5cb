#pragma once

#include <QDialog>

#include "roster/core/files/new_school_year.h"
#include "roster/core/files/roster_files.h"
#include "roster/ui/workplace.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace kuralim::roster {

/// KRROSTR's window: the school's classes by grade.
class CRosterMainDlg : public QDialog {
public:
    CRosterMainDlg(School school, const Clock& clock);

    /// Opens the roster, which may need a question or a warning, and shows the classes.
    void OnInitDialog();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateGrid();
    /// Takes up a school year that was begun on another PC.
    void FollowSchoolYear();
    void ShowClasses();
    ClassRange Selection() const;
    /// How a question names the selection, with `ofOne` for a class or a grade; nothing when it holds no class.
    std::optional<Sjis> AboutSelection(const Sjis& ofOne, const Sjis& ofSeveralGrades) const;
    QString ClassNameAt(int classCode) const;

    void OnEditClass();
    void DeleteClass();
    void StartNewSchoolYear();
    void ReplaceNames();

    Workplace m_workplace;
    NewYearState m_newYear;
    Path m_replacementFile;

    QLabel* m_title;
    QTableWidget* m_grid;
    QPushButton* m_newYearButton = nullptr;
};

}  // namespace kuralim::roster
