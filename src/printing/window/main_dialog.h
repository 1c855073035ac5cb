#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "devices/printer.h"
#include "formats/desk_settings.h"
#include "printing/contents/catalogue.h"
#include "printing/contents/school_folders.h"
#include "printing/window/settings_dialog.h"

namespace kuralim::desktop {
class Steps;
}

namespace kuralim::printing {

class CPrintJob;
class ItemList;

/// The program's window, where the teacher ticks what to print. It stays open after a run.
class CBatchPrintDlg : public QDialog {
public:
    /// Gives the printer that a run starts with, or why there is none.
    using PrinterSource = std::function<desktop::OpenedPrinter()>;

    /// The choices that a run offers follow `settings` as the program started with them, the drawing of its pages
    /// as they are when it starts.
    CBatchPrintDlg(SchoolFolders folders, const DeskSettingsSource& settings, PrinterSource openPrinter);
    ~CBatchPrintDlg() override;

    /// Ends a run, if there is one, without asking.
    void RequestStop();

    void accept() override { StartPrinting(); }
    /// During a run it asks whether to stop, and the window stays.
    void reject() override;

private:
    QLayout* MakeKindRow();
    void StartPrinting();
    void EndPrinting();
    CBatchPrintSettingDlg::Offer OfferFor(const Selection& selection) const;
    void SetRunningJob(std::unique_ptr<QPrinter> printer, std::unique_ptr<CPrintJob> job);

    SchoolFolders m_folders;
    const DeskSettingsSource& m_settings;
    PrinterSource m_openPrinter;
    Catalogue m_catalogue;
    /// Null between runs. The job prints on the printer.
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<CPrintJob> m_job;
    QPointer<desktop::Steps> m_steps;
    QWidget* m_choices;
    ItemList* m_list;
    QPushButton* m_print = nullptr;
};

}  // namespace kuralim::printing
