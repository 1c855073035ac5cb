#pragma once

#include <QDialog>

#include "printing/print_settings.h"

class QCheckBox;
class QPrinter;
class QRadioButton;

namespace kuralim::printing {

/// Asks for the printer, the layout, the pages and the captions of a run.
class CBatchPrintSettingDlg : public QDialog {
public:
    /// What there is to choose.
    struct Offer {
        bool hasDatabases = false;
        bool hasMap = false;
        bool showsParentsOnly = true;
        bool showsPageBreak = true;
    };

    /// Accepting the dialog leaves `printer` ready for the job.
    CBatchPrintSettingDlg(QWidget* parent, QPrinter& printer, const Offer& offer);

    /// After the dialog was accepted.
    const PrintSettings& GetSettings() const { return m_settings; }

    void accept() override;

private:
    QWidget* MakePagesGroup();
    QWidget* MakeCaptionsGroup();
    QWidget* MakeSpecialGroup();
    void OnMap(bool ticked);
    void EnableChoices();
    void ReadCaptions();

    QPrinter& m_printer;
    Offer m_offer;
    PrintSettings m_settings;
    desktop::SheetLayout m_layoutBeforeMap = desktop::SheetLayout::OneLandscape;

    desktop::PrinterRow* m_printerRow = nullptr;
    desktop::SheetLayoutChooser* m_layout = nullptr;
    QWidget* m_pagesGroup = nullptr;
    QRadioButton* m_allPages = nullptr;
    QWidget* m_pageBreakRow = nullptr;
    QCheckBox* m_pageBreak = nullptr;
    QCheckBox* m_background = nullptr;
    QWidget* m_captionsGroup = nullptr;
    QCheckBox* m_title = nullptr;
    QCheckBox* m_date = nullptr;
    QCheckBox* m_name = nullptr;
    QCheckBox* m_numberKindKeywords = nullptr;
    QCheckBox* m_pageNumber = nullptr;
    QCheckBox* m_map = nullptr;
    QCheckBox* m_parentsOnly = nullptr;
};

}  // namespace kuralim::printing
