#pragma once

#include <QDialog>

#include "viewer/document.h"
#include "viewer/print/print_settings.h"

class QCheckBox;
class QPrinter;
class QRadioButton;

namespace kuralim::viewer {

/// Asks for the printer, the copies, the pages, the layout and the information lines.
class CPrintSettingDlg : public QDialog {
public:
    /// Accepting the dialog leaves `printer` ready for the job.
    CPrintSettingDlg(QWidget* parent, QPrinter& printer, const CKrbrowsDoc& document, int currentPage, int pageCount);

    /// After the dialog was accepted.
    const PrintSettings& Settings() const { return m_settings; }

    void accept() override;

private:
    QWidget* MakePagesGroup();
    QWidget* MakeRangeFields();
    QWidget* MakeInformationGroup();
    bool ReadRange();
    void ReadInformation();

    QPrinter& m_printer;
    const CKrbrowsDoc& m_document;
    int m_currentPage;
    int m_pageCount;
    PrintSettings m_settings;

    desktop::PrinterRow* m_printerRow = nullptr;
    QRadioButton* m_allPages = nullptr;
    QRadioButton* m_somePages = nullptr;
    QSpinBox* m_firstPage = nullptr;
    QSpinBox* m_lastPage = nullptr;
    QCheckBox* m_repeat = nullptr;
    QCheckBox* m_background = nullptr;
    QCheckBox* m_title = nullptr;
    QCheckBox* m_date = nullptr;
    QCheckBox* m_name = nullptr;
    QCheckBox* m_pageNumbers = nullptr;
    desktop::SheetLayoutChooser* m_layout = nullptr;
};

}  // namespace kuralim::viewer
