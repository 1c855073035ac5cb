#include "printing/sheets/captions.h"

#include "base/format.h"

namespace kuralim::printing {
namespace {

/// The author's class and seat; nothing for a sender outside the school. `gap` stands between grade and class.
Sjis ClassPart(const NoteHeader& header, const Sjis& gap) {
    if (header.IsFromOutside()) {
        return {};
    }
    const int number = header.Get(NoteField::ClassId).ToInt();
    const Sjis ownName = header.Get(NoteField::ClassName);
    const Sjis name = ownName.empty() ? Format("%ld年%s%ld組", number / 10000, gap, number % 10000 / 100) : ownName;
    return Format("%s %ld番", name, number % 100);
}

Sjis AuthorLine(const PrintSettings& settings, const NoteHeader& header) {
    Sjis line;
    if (settings.sheet.name) {
        line = Format("%s %s %s ", header.Author(), header.Get(NoteField::Organisation), ClassPart(header, " "));
    }
    if (settings.sheet.date) {
        const LocalTime date = header.WrittenAt();
        line += Format("%ld年 %ld月%ld日 作成", date.year, date.month, date.day);
    }
    return line;
}

Sjis RecordLine(const ListedNote& note) {
    if (note.recordNumber.empty()) {
        return {};
    }
    return note.keywords.empty()
               ? Format("番号: %s  種類: %s  ", note.recordNumber, note.kind)
               : Format("番号: %s  種類: %s  キーワード: %s", note.recordNumber, note.kind, note.keywords);
}

Sjis SheetNumber(int sheet, int sheetCount) {
    return sheetCount > 0 ? Format("%d/%d", sheet, sheetCount) : Format("%d", sheet);
}

Sjis OnlyIf(bool shown, const Sjis& text) {
    return shown ? text : Sjis();
}

}  // namespace

SheetHeading NoteHeading(const PrintSettings& settings, const ListedNote& note, const NoteHeader& header, int sheet,
                         int sheetCount) {
    return {.hasSmallLines = true,
            .authorLine = AuthorLine(settings, header),
            .recordLine = OnlyIf(settings.showNumberKindKeywords, RecordLine(note)),
            .title = OnlyIf(settings.sheet.title, Format(" %s", header.Title())),
            .sheetNumber = OnlyIf(settings.sheet.pageNumbers, SheetNumber(sheet, sheetCount))};
}

SheetHeading ItemHeading(const PrintSettings& settings, const Sjis& itemName, int sheet, int sheetCount) {
    return {.title = OnlyIf(settings.sheet.title, itemName),
            .sheetNumber = OnlyIf(settings.sheet.pageNumbers, SheetNumber(sheet, sheetCount))};
}

SheetHeading MapHeading(const Sjis& databaseName) {
    return {.title = Format(" マップ    %s ", databaseName)};
}

PageCaption CaptionOfPage(const PrintSettings& settings, const ListedNote& note, const NoteHeader& header, int page) {
    if (settings.StartsSheetPerNote()) {
        return {.first = OnlyIf(settings.sheet.pageNumbers, Format("%u ページ", page))};
    }
    Sjis title = note.recordNumber.empty() ? header.Title() : Format("%s %s", note.recordNumber, header.Title());
    if (settings.continuous) {
        title += Format(" %d/%d", page, header.PageCount());
    }
    return {.first = OnlyIf(settings.sheet.title, title),
            .second = OnlyIf(settings.sheet.name, Format("%s %s", ClassPart(header, ""), header.Author()))};
}

}  // namespace kuralim::printing
