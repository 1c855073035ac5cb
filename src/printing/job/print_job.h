#pragma once

#include <QPainter>
#include <memory>
#include <optional>

#include "devices/video_stills.h"
#include "formats/map_settings.h"
#include "formats/note/reader.h"
#include "printing/contents/catalogue.h"
#include "printing/job/error_log.h"
#include "printing/job/progress_dialog.h"
#include "printing/sheets/sheet_painter.h"

class QPrinter;

namespace kuralim::printing {

/// One press of "印刷する". Each item, a board or a database, becomes one print document:
///
///     BeginJob, then for each item BeginItem, for each note BeginNote and PrintNextPage until it is false, or
///     BeginMap and PrintMap; then EndDocument; at last EndJob.
///
/// The job works on the window thread, and its caller lets the windows run between two calls. It holds one page image
/// at a time.
class CPrintJob {
public:
    /// `printer` has its paper, orientation and copies; `drawing` says how pages are drawn.
    CPrintJob(QWidget* owner, QPrinter& printer, const PrintSettings& settings, const DeskSettings::Drawing& drawing);

    const PrintSettings& Settings() const { return m_settings; }
    void ShowMessage(const Sjis& text) const;

    void BeginJob();
    /// `totalSheets` is 0 when it is not known.
    void BeginItem(ItemKind kind, const Sjis& name, int totalSheets = 0);
    /// Opens a note and shows its title. A note that cannot be opened is reported and left out: false then.
    bool BeginNote(const ListedNote& note);
    /// Prints the open note's next page, unless the note is done or to be given up: false then, and the note is closed.
    /// One with a damage prints as far as it can and is logged.
    bool PrintNextPage();
    /// Shows the item's name, before its map.
    void BeginMap();
    /// Nothing, when the item is to be given up.
    void PrintMap(const Path& picture, const MapSettings& style, const std::vector<DatabaseEntry>& parents);
    /// Sends the item's sheets to the printer, the last one full or not.
    void EndDocument();
    /// Says how the run went, and shows the log if there were errors.
    void EndJob();

    /// May be called from an event while the job works; no further page is begun.
    void Stop() { m_stopped = true; }
    /// Also once the print server has fallen silent: every later item would wait for it as long again.
    bool IsStopped() const { return m_stopped || m_serverSilent || m_progress.IsCancelled(); }
    /// False when the item is to be given up, after a stop or a failure of the printer.
    bool GoesOn() const { return !IsStopped() && !m_item.hasSpoolError; }

private:
    /// A later one hides an earlier one in the log.
    enum class Damage { None, Data, Image, NoBitmap };

    struct Item {
        Sjis name;
        int totalSheets = 0;
        int sheetsPrinted = 0;
        bool hasSpoolError = false;
    };

    /// The note that BeginNote opened, and how far it has printed.
    struct OpenNote {
        ListedNote note;
        std::unique_ptr<NoteReader> reader;
        int pageCount = 0;
        int nextPage = 1;
        Damage damage = Damage::None;
    };

    void EndNote();
    bool CheckOpened(const NoteReader& reader, const Path& path) const;
    Damage PrintPage(const ListedNote& note, const NoteReader& reader, int page);
    /// Nothing where there is no memory to draw the page, even coarsely, and take it into the job.
    std::optional<page::RenderedPage> Render(const NotePage& page, const NoteFonts& fonts);
    SheetHeading HeadingOf(const ListedNote& note, const NoteHeader& header, int page) const;
    void LogDamage(Damage damage, const ListedNote& note);
    void LogError(const Sjis& line);

    void DrawMap(const Path& picture, const MapSettings& style, const std::vector<DatabaseEntry>& parents);

    bool StartSheet();
    /// Abandons the job where its writer has run short of memory. Called once the page image is given back: the
    /// writer needs memory to end the job, abandoned or not, and ends the program where it finds none.
    void AbandonIfShortOfMemory();
    /// Tells the lack of memory that LastJobTrouble says, and gives the item up with nothing of it sent.
    void AbandonForLackOfMemory();
    void EndSheet() { m_slotsFilled = 0; }
    bool HasPrinterFailed() const;
    void ReportSpoolError();

    QWidget* m_owner;
    QPrinter& m_printer;
    PrintSettings m_settings;
    SheetPainter m_sheets;
    /// Active from an item's first sheet to its EndDocument.
    QPainter m_painter;
    page::PageRenderer m_renderer;
    DeskSettings::Drawing m_renderSettings;
    desktop::VideoStills m_stills{desktop::VideoStills::Unsized::Within320x240};
    CPrintProgressDlg m_progress;
    ErrorLog m_log;
    Item m_item;
    std::optional<OpenNote> m_note;
    /// Items that had sheets, by whether their document reached the printer whole.
    int m_itemsPrinted = 0;
    int m_itemsFailed = 0;
    bool m_serverSilent = false;
    /// 0 when the next image needs a new sheet.
    int m_slotsFilled = 0;
    bool m_stopped = false;
};

/// How many sheets so many page images take.
int CountSheets(int pages, const PrintSettings& settings);

}  // namespace kuralim::printing
