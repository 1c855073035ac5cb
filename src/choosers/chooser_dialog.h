#pragma once

#include <QDialog>
#include <array>

#include "choosers/chooser_places.h"
#include "choosers/entry_list.h"
#include "desktop/look.h"

namespace kuralim::choosers {

enum class Choice { Cancelled, File, Scanner };

/// What all file choosers share: the three place buttons, the walk through folders, and the remembered folder.
class ChooserDialog : public QDialog {
public:
    Choice Run();
    /// Empty unless `Run` gave `Choice::File`.
    const Path& GetChosenFile() const { return m_chosen; }

    /// Takes the selected file, or enters the selected folder.
    void accept() override;

protected:
    /// Takes over `list`.
    ChooserDialog(FolderHost& host, QWidget* parent, ChooserKind kind, EntryList* list);

    void SetFilter(FileFilter filter) { m_filter = filter; }
    void SetOffersScanner(bool offered) { m_offersScanner = offered; }
    void EndWith(Choice choice, const Path& file = {});

    FolderHost& Host() const { return m_host; }
    EntryList& List() const { return *m_list; }
    /// Takes further controls.
    QBoxLayout& ButtonRow() const { return *m_buttons.row; }
    /// The list and the buttons that this class made.
    QWidgetList Controls() const;

private:
    void ShowFolder(const ChooserPosition& position);
    void OnOtherPlace();

    FolderHost& m_host;
    ChooserKind m_kind;
    FileFilter m_filter = FileFilter::Everything;
    bool m_offersScanner = false;
    ChooserPosition m_position;
    Choice m_choice = Choice::Cancelled;
    Path m_chosen;
    EntryList* m_list;
    QLabel* m_folderLabel;
    std::array<QPushButton*, 3> m_placeButtons{};  ///< In the order of `Place`.
    desktop::DialogButtons m_buttons;
};

}  // namespace kuralim::choosers
