#pragma once

#include <array>

#include "client/databases/list/database_changes.h"
#include "client/databases/list/step_dialog.h"

class QListWidget;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

class ReadingField;

/// Asks for the reading, name, subject and grade of a new database or, given the `current` ones, of an existing one.
class CNewDatabaseDlg : public StepDialog {
public:
    CNewDatabaseDlg(QWidget* parent, ClientState& state, const std::optional<DatabaseNames>& current = std::nullopt);

    /// Nothing when the user gives up, or after telling the teacher that the school has no subjects.
    std::optional<DatabaseNames> Ask();

private:
    enum Step { kReading, kName, kSubject, kGrade, kQuestion };

    void LayOutBody(const std::optional<DatabaseNames>& current);
    DatabaseNames Entered() const;
    void Decide();
    void ShowStep(Step step);
    Sjis GuideText() const;

    bool m_renames;
    Step m_step = kReading;
    std::vector<Sjis> m_subjects;
    std::vector<Sjis> m_grades;

    /// One for each step before the question.
    std::array<QLabel*, kQuestion> m_prompts = {};
    ReadingField* m_reading;
    desktop::EntryField* m_name;
    QListWidget* m_subjectList;
    QLabel* m_subject;
    QListWidget* m_gradeList;
    QLabel* m_grade;
    QPushButton* m_decide;
    QPushButton* m_yes;
};

}  // namespace kuralim::client
