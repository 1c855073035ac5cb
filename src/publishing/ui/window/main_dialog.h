#pragma once

#include <QDialog>
#include <span>

#include "publishing/core/settings/choices.h"

namespace kuralim::publishing {

class ChoiceTable;

/// The window of the settings program. Every tick goes to the work copy at once, and to the converter by "変換する".
class CWebPublishDlg : public QDialog {
public:
    explicit CWebPublishDlg(WorkCopy& work);

    /// Converts; the window stays open.
    void accept() override;
    void reject() override;

private:
    QLayout* CreateSectionRow();
    QLayout* CreatePagingRow();

    std::span<ChoiceRow> ShownRows();
    void ShowPage(Section section, int page);
    void SaveAndShow();

    void OnConvertClicked(int row, bool ticked);
    void OnSpecialClicked(int row, bool ticked);
    void OnSettingsClicked(int row);
    bool EditSpecialSettings(ChoiceRow& row);
    void EditStandardSettings();
    bool HasAllTemplates();
    void RunConverter();
    void ShowVersion();

    WorkCopy& m_work;
    Section m_section = Section::Databases;
    /// From 0.
    int m_page = 0;
    std::vector<ChoiceRow> m_rows;
    bool m_modified = false;
    ChoiceTable* m_table = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};

}  // namespace kuralim::publishing
