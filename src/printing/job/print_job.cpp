#include "printing/job/print_job.h"

#include <unistd.h>

#include <QPrinter>
#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "base/own_files.h"
#include "base/places.h"
#include "desktop/application.h"
#include "desktop/opener.h"
#include "devices/print_server.h"
#include "devices/printer.h"
#include "formats/desk_settings.h"
#include "page/scaling.h"
#include "pictures/qt_text.h"
#include "printing/job/messages.h"
#include "printing/sheets/map_image.h"

namespace kuralim::printing {
namespace {

constexpr char kNoBitmapLine[] = "印刷用ビットマップが作成できませんでした。以降の印刷処理は中止します。";
constexpr char kNothingPrinted[] = "印刷できませんでした。\n何も印刷されていません。";
constexpr char kNoLog[] =
    "ログファイルが開けませんでした。\n エラーログが保存できません。(印刷には影響はありません。）\n "
    "印刷処理を進めます。";
constexpr char kPartlyPrinted[] = "印刷が途中で止まりました。\n最後まで印刷されていないものがあります。";

bool HasDamagedPicture(const page::RenderedPage& rendered) {
    using enum page::RenderFault;
    return rendered.fault == PictureDamaged || rendered.fault == PictureUnknown || rendered.fault == NoMemory;
}

bool IsIncomplete(const page::RenderedPage& rendered) {
    return rendered.fault != page::RenderFault::None || rendered.skippedLargePicture || rendered.missedVideo;
}

/// The error list as the text viewers of the desktop read it, in UTF-8: a copy in TEMP, named for this run so that
/// the next one removes it; the list itself keeps the code page of the school's PCs. The list itself when no copy
/// can be made.
Path ReadableCopyOf(const Path& log) {
    const Result<Sjis> text = ReadText(log);
    const Path copy = TempFolder() / OwnFile::NameOf("PRTERLOG", ::getpid(), 1, ".TXT");
    if (!text) {
        return log;
    }
    const std::string utf8 = text->Utf8();
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    return ReplaceFile(copy, bytes) ? copy : log;
}

}  // namespace

int CountSheets(int pages, const PrintSettings& settings) {
    return (pages + settings.PagesPerSheet() - 1) / settings.PagesPerSheet();
}

CPrintJob::CPrintJob(QWidget* owner, QPrinter& printer, const PrintSettings& settings,
                     const DeskSettings::Drawing& drawing)
    : m_owner(owner),
      m_printer(printer),
      m_settings(settings),
      m_sheets(printer, settings),
      m_renderSettings(drawing),
      m_progress(owner) {}

void CPrintJob::ShowMessage(const Sjis& text) const {
    printing::ShowMessage(m_owner, text);
}

void CPrintJob::BeginJob() {
    if (!m_log.OpenLog(ProgramFolder() / "PRTERLOG.TXT")) {
        ShowMessage(kNoLog);
    }
    m_progress.show();
}

void CPrintJob::LogError(const Sjis& line) {
    // A disk that fills up during the run loses the log as one that is full at its start does.
    if (!m_log.LogError(line)) {
        ShowMessage(kNoLog);
    }
}

void CPrintJob::BeginItem(ItemKind kind, const Sjis& name, int totalSheets) {
    m_item = {.name = name, .totalSheets = totalSheets};
    m_log.BeginSection(kind == ItemKind::Database ? Format("[データベース名:%s]", name)
                                                  : Format("[電子掲示板:%s]", name));
}

bool CPrintJob::BeginNote(const ListedNote& note) {
    auto reader = std::make_unique<NoteReader>(note.path);
    if (!CheckOpened(*reader, note.path)) {
        return false;
    }
    m_progress.ShowText(ToQt(reader->Header().Title()));
    const int pageCount = m_settings.allPages ? reader->Header().PageCount() : 1;
    m_note = OpenNote{.note = note, .reader = std::move(reader), .pageCount = pageCount};
    return true;
}

bool CPrintJob::PrintNextPage() {
    if (!m_note) {
        return false;
    }
    OpenNote& open = *m_note;
    if (open.nextPage > open.pageCount || open.damage == Damage::NoBitmap || !GoesOn()) {
        EndNote();
        return false;
    }
    open.damage = std::max(open.damage, PrintPage(open.note, *open.reader, open.nextPage++));
    AbandonIfShortOfMemory();
    return true;
}

void CPrintJob::EndNote() {
    if (m_settings.StartsSheetPerNote()) {
        EndSheet();
    }
    LogDamage(m_note->damage, m_note->note);
    m_note.reset();
}

bool CPrintJob::CheckOpened(const NoteReader& reader, const Path& path) const {
    const int pageCount = reader.Header().PageCount();
    if (reader.IsOpen() && pageCount >= 1 && pageCount <= NoteHeader::kMaxPages) {
        return true;
    }
    if (reader.Fault() == NoteFault::CannotOpen) {
        ShowMessage(Format("%s\nノートを開くことができません\nノートサーバの設定を確認してください。", path));
    } else if (reader.Fault() == NoteFault::ReadFailed) {
        ShowMessage("ノートファイルを読むことができませんでした。");
    } else {
        ShowMessage(
            Format("%s\n選んだノートが壊れているかノートでは無いようです。\nノートファイルを確認してください。", path));
    }
    return false;
}

CPrintJob::Damage CPrintJob::PrintPage(const ListedNote& note, const NoteReader& reader, int page) {
    const NoteReader::PageResult read = reader.ReadPage(page);
    const std::optional<page::RenderedPage> drawn = Render(read.page, reader.Fonts(page::FallbackFonts()));
    if (!drawn) {
        AbandonForLackOfMemory();
        return Damage::None;
    }
    const page::RenderedPage& rendered = *drawn;
    if (rendered.image.isNull()) {
        return Damage::NoBitmap;
    }
    if (m_slotsFilled == 0) {
        if (!StartSheet()) {
            return Damage::None;
        }
        m_sheets.DrawHeading(m_painter, HeadingOf(note, reader.Header(), page));
    }
    if (!m_sheets.DrawImage(m_painter, m_slotsFilled, rendered.image)) {
        return Damage::None;
    }
    m_sheets.DrawCaption(m_painter, m_slotsFilled, CaptionOfPage(m_settings, note, reader.Header(), page));
    if (++m_slotsFilled == m_settings.PagesPerSheet()) {
        EndSheet();
    }
    if (HasPrinterFailed()) {
        ReportSpoolError();
        return Damage::Image;
    }
    if (HasDamagedPicture(rendered)) {
        return Damage::Image;
    }
    return read.fault != NoteFault::None || IsIncomplete(rendered) ? Damage::Data : Damage::None;
}

std::optional<page::RenderedPage> CPrintJob::Render(const NotePage& page, const NoteFonts& fonts) {
    const desktop::WaitCursor waiting;
    page::RenderOptions options{
        .settings = m_renderSettings, .fonts = fonts, .background = m_settings.sheet.background, .videos = &m_stills};
    page::RenderedPage rendered;
    bool hasRoom = false;
    // Short of memory, a coarse page is better than none.
    for (const double scale : {m_sheets.PageScale(), 1.0}) {
        if (!desktop::HasMemoryToDrawPage(page::ScaledPage(scale))) {
            continue;
        }
        hasRoom = true;
        options.scale = scale;
        rendered = m_renderer.Render(page, options);
        if (!rendered.image.isNull()) {
            break;
        }
    }
    if (!hasRoom) {
        return std::nullopt;
    }
    return rendered;
}

SheetHeading CPrintJob::HeadingOf(const ListedNote& note, const NoteHeader& header, int page) const {
    if (m_settings.StartsSheetPerNote()) {
        return NoteHeading(m_settings, note, header, CountSheets(page, m_settings),
                           CountSheets(header.PageCount(), m_settings));
    }
    return ItemHeading(m_settings, m_item.name, m_item.sheetsPrinted, m_item.totalSheets);
}

void CPrintJob::LogDamage(Damage damage, const ListedNote& note) {
    const Sjis subject =
        note.recordNumber.empty() ? Format("%-38s", m_item.name) : Format("%-8s%-38s", note.recordNumber, m_item.name);
    switch (damage) {
    case Damage::None: break;
    case Damage::Data: LogError(subject + "  データを途中までしか読み込めませんでした。"); break;
    case Damage::Image: LogError(subject + " イメージが展開出来ませんでした。"); break;
    case Damage::NoBitmap: LogError(kNoBitmapLine); break;
    }
}

void CPrintJob::BeginMap() {
    m_progress.ShowText(ToQt(m_item.name));
}

void CPrintJob::PrintMap(const Path& picture, const MapSettings& style, const std::vector<DatabaseEntry>& parents) {
    if (!GoesOn()) {
        return;
    }
    DrawMap(picture, style, parents);
    AbandonIfShortOfMemory();
}

void CPrintJob::DrawMap(const Path& picture, const MapSettings& style, const std::vector<DatabaseEntry>& parents) {
    MapImage map(style);
    if (map.Image().isNull()) {
        LogError(kNoBitmapLine);
        return;
    }
    const bool hasPicture = map.LoadMapPicture(picture);
    for (const DatabaseEntry& parent : parents) {
        map.DrawMapLabel(parent);
    }
    if (!StartSheet()) {
        return;
    }
    m_sheets.DrawHeading(m_painter, MapHeading(m_item.name));
    if (!m_sheets.DrawImage(m_painter, 0, map.Image())) {
        return;
    }
    if (!hasPicture || HasPrinterFailed()) {
        LogError(Format("%-38s 背景マップ画像が展開出来ませんでした。", m_item.name));
    }
}

void CPrintJob::AbandonIfShortOfMemory() {
    if (m_painter.isActive() && desktop::LastJobTrouble() == desktop::JobTrouble::NoMemory) {
        AbandonForLackOfMemory();
    }
}

void CPrintJob::AbandonForLackOfMemory() {
    // Nothing of the item is sent: the sheets before would come out without the rest.
    if (m_painter.isActive()) {
        desktop::AbandonJob(m_printer, m_painter);
    }
    ReportSpoolError();
}

bool CPrintJob::StartSheet() {
    if (!m_painter.isActive()) {
        m_printer.setDocName(ToQt(m_item.name));
    }
    if (!(m_painter.isActive() ? desktop::NewSheet(m_printer) : desktop::BeginJob(m_painter, m_printer))) {
        // A job short of memory is abandoned once the page image is given back.
        if (!m_painter.isActive() || desktop::LastJobTrouble() != desktop::JobTrouble::NoMemory) {
            ReportSpoolError();
        }
        return false;
    }
    ++m_item.sheetsPrinted;
    return true;
}

void CPrintJob::EndDocument() {
    EndSheet();
    if (m_painter.isActive() && (!desktop::EndJob(m_painter, m_printer) || HasPrinterFailed())) {
        ReportSpoolError();
    }
    if (m_item.hasSpoolError) {
        ++m_itemsFailed;
    } else if (m_item.sheetsPrinted > 0) {
        ++m_itemsPrinted;
    }
}

void CPrintJob::EndJob() {
    m_progress.hide();
    // Said as it finished only when every item that had sheets reached the printer.
    const Sjis outcome = m_itemsFailed == 0    ? Sjis("印刷が終了しました。")
                         : m_itemsPrinted == 0 ? Sjis(kNothingPrinted)
                                               : Sjis(kPartlyPrinted);
    if (m_log.Count() == 0) {
        ShowMessage(outcome);
        return;
    }
    ShowMessage(Format("%s\n印刷時にエラーが発生しました。\nエラー件数は %d件です。", outcome, m_log.Count()));
    if (!m_log.File().empty()) {
        desktop::OpenDocument(ReadableCopyOf(m_log.File()));
    }
}

bool CPrintJob::HasPrinterFailed() const {
    return m_printer.printerState() == QPrinter::Error || m_printer.printerState() == QPrinter::Aborted;
}

void CPrintJob::ReportSpoolError() {
    if (std::exchange(m_item.hasSpoolError, true) || m_serverSilent) {
        return;
    }
    if (desktop::PrintServerWentSilent()) {
        m_serverSilent = true;
        ShowMessage(desktop::kPrinterDoesNotAnswer);
    } else if (desktop::LastJobTrouble() == desktop::JobTrouble::NoRoom) {
        ShowMessage("印刷要求は TEMP ﾃﾞｨﾚｸﾄﾘがあるﾃﾞｨｽｸの\n容量不足のために取り消されました\nﾃﾞｨｽｸ容量が足りません");
    } else if (desktop::LastJobTrouble() == desktop::JobTrouble::NoMemory) {
        ShowMessage(kLackOfMemory);
    } else if (m_printer.printerState() == QPrinter::Aborted) {
        ShowMessage("印刷要求はﾌﾟﾘﾝﾄﾏﾈｰｼﾞｬからﾕｰｻﾞｰに\nよって取り消されました");
    } else {
        ShowMessage(
            "Windowsのﾌﾟﾘﾝﾀﾄﾞﾗｲﾊﾞは文書の印刷\nを開始することができませんでした。\n"
            "ﾌﾟﾘﾝﾀがｵﾌﾗｲﾝになっているか印刷用紙\nが無くなっているのではないでしょうか。\n"
            "ﾌﾟﾘﾝﾄﾏﾈｰｼﾞｬが起動しない設定で他の\nｱﾌﾟﾘｹｰｼｮﾝが印刷中である可能性もあります。");
    }
}

}  // namespace kuralim::printing
