#pragma once

#include <QDialog>

#include "desktop/entry_field.h"
#include "roster/ui/file_commands.h"
#include "roster/ui/note_disk_maker.h"

class QLabel;
class QBoxLayout;

namespace kuralim::roster {

class SeatGrid;

/// The names and passwords of one class.
class CClassRosterDlg : public QDialog {
public:
    CClassRosterDlg(QWidget* parent, Workplace& workplace, ClassRoster roster);

    /// Saves, and stays open if that fails.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    QWidget* AddButton(const QString& text, const QString& picture, const std::function<void()>& action);
    void ShowRoster();
    void ShowCurrentSeat();
    void ShowGivenPassword(int seat);
    void FocusName();
    void OnSeatChanged();
    void OnContextMenu(QPoint point);
    void OnRenameClass();
    void Copy() const;
    void Paste();
    void Insert();
    void Delete();

    Workplace& m_workplace;
    ClassRoster m_roster;
    FileCommands m_files;
    NoteDiskMaker m_noteDisks;
    /// The seat that the two fields show.
    int m_seat = 1;

    QLabel* m_title;
    desktop::EntryField* m_name;
    desktop::EntryField* m_password;
    SeatGrid* m_grid;
};

}  // namespace kuralim::roster
