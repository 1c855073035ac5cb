#include "publishing/pages/notes/page_frames.h"

#include "base/format.h"
#include "formats/japanese_text.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {
namespace {

constexpr std::size_t kLongTitleSize = 29;
constexpr int kTitlePixels = 27;
constexpr int kLongTitlePixels = 21;
/// The menu frame cannot scroll, so a long title must not push the buttons out of the window.
constexpr char kTitleRules[] =
    "line-height:1;display:inline-block;vertical-align:bottom;max-width:378px;overflow:hidden;text-overflow:ellipsis";

Sjis MenuFileName(int page) {
    return Format("pgm%03x.htm", page);
}

Sjis DataFileName(int page) {
    return Format("pgd%03x.htm", page);
}

Sjis AutoTurnScript(const NoteConversion& conversion, const NotePage& page) {
    const int target = page.autoPage != 0 ? page.autoPage : page.number + 1;
    if ((page.autoSeconds == 0 && page.autoPage == 0) || !conversion.HasPage(target)) {
        return {};
    }
    return ScriptElement(Format("setTimeout(function(){ location.href=\"%s\"; }, %u);\n", PageFileName(target),
                                page.autoSeconds * 1000));
}

Sjis Frameset(const NoteConversion& conversion, const NotePage& page) {
    return OpenHead(conversion.context.excludeRobots) + AutoTurnScript(conversion, page) +
           Format("<TITLE>%s</TITLE></HEAD>\n", EscapeHtml(TitleToFullWidth(conversion.note.Header().Title()))) +
           "<FRAMESET rows=\"40,*\">" +
           Format("<FRAME SRC=\"%s\" SCROLLING=\"no\" name=\"menu\" MARGINHEIGHT=\"1\" NORESIZE>\n",
                  MenuFileName(page.number)) +
           Format("<FRAME SRC=\"%s\" SCROLLING=\"auto\" name=\"data\">\n", DataFileName(page.number)) +
           "</FRAMESET></HTML>\n";
}

Sjis MenuButton(const Sjis& attributes, const Sjis& picture, const Sjis& label) {
    return Format("<a %s><img src=\"%s\" alt=\"%s\" title=\"%s\" align=\"right\" border=0></a>\n", attributes,
                  SitePicture(picture), label, label);
}

Sjis LeadsTo(const Sjis& address) {
    return Format("href=\"%s\" target=\"_parent\"", address);
}

Sjis ExitAttributes(const NoteConversion& conversion, const NotePage& page) {
    const std::optional<NotesOnlyExit>& exit = conversion.context.exit;
    if (!exit) {
        return "href=\"javascript:top.window.close()\"";
    }
    const bool isVeryFirst = page.number == 1 && conversion.folder.Name() == exit->firstNote;
    return LeadsTo(isVeryFirst && !exit->endAddress.empty() ? ExitAddress(exit->endAddress, "../../../")
                                                            : Format("../%s/%s", exit->firstNote, PageFileName(1)));
}

Sjis TitleCells(const NoteConversion& conversion, const NotePage& page) {
    const NoteHeader& header = conversion.note.Header();
    Sjis html = "<TD width=488 nowrap>\n";
    if (!conversion.context.privacy.HidesAll()) {
        html = Format(
            "<TD width=33 nowrap>\n<a href=\"who.htm\" target=\"data\"><img src=\"%s\" alt=\"だれが書いたの？\" "
            "title=\"だれが書いたの？\" align=\"left\" border=0></a>\n</TD>\n<TD width=455 nowrap>\n",
            SitePicture("who"));
    }
    html += Format("<center><font FACE=\"%s\">", conversion.Faces());
    html += Format("<font size=6 COLOR=\"Gray\"><SPAN style=\"font-size:%dpx;%s\">%s</SPAN></font>",
                   header.Title().size() < kLongTitleSize ? kTitlePixels : kLongTitlePixels, kTitleRules,
                   EscapeHtml(header.Title()));
    html += Format("<font size=3 COLOR=\"black\"> <SPAN style=\"font-size:%dpx\">%d/%dページ</SPAN></font>",
                   conversion.PixelSize(0), page.number, header.PageCount());
    return html + "</font></center></TD>";
}

Sjis MenuFrame(const NoteConversion& conversion, const NotePage& page) {
    struct Turn {
        int target;
        bool hidden;
        Sjis function;
        Sjis picture;
        Sjis label;
    };
    // Music cannot turn a page in the browser, so the reader needs the button.
    const bool turnsByMusic = page.music && (page.music->repeat & NoteMusic::kTurnPageAtEnd) != 0;
    const Turn turns[] = {{page.number + 1, page.hideNext && !turnsByMusic, "saki", "next", "次のページ"},
                          {page.number - 1, page.hideBack, "mae", "back", "前のページ"}};

    const bool byScript = conversion.context.scriptMenu;
    Sjis functions;
    Sjis buttons = MenuButton(ExitAttributes(conversion, page), "exit", "おわり");
    for (const Turn& turn : turns) {
        if (!conversion.HasPage(turn.target)) {
            continue;
        }
        const Sjis address = PageFileName(turn.target);
        functions += Format("function %s(){\n top.location.href=\"%s\";\n}\n", turn.function, address);
        if (!turn.hidden) {
            const Sjis scripted = Format("href=\"#\" onClick=\"%s(); return false\"", turn.function);
            buttons += MenuButton(byScript ? scripted : LeadsTo(address), turn.picture, turn.label);
        }
    }
    return OpenHead(conversion.context.excludeRobots) + (byScript ? ScriptElement(functions) : Sjis()) +
           "</HEAD>\n<BODY bgcolor=white>\n<TABLE BGCOLOR=\"#A6CAF0\" CELLPADDING=2>\n" + TitleCells(conversion, page) +
           "\n<TD width=110 nowrap>\n" + buttons + "</TD>\n</TABLE>\n</BODY>\n</HTML>";
}

Sjis DataFrame(const NoteConversion& conversion, const Sjis& body) {
    return OpenHead(conversion.context.excludeRobots) +
           "<STYLE TYPE=\"TEXT/CSS\">\nA { text-decoration:none }\nPRE { margin:0 }\n</STYLE>\n</HEAD>\n" + body +
           "\n</BODY>\n</HTML>\n";
}

}  // namespace

Sjis TitleToFullWidth(const Sjis& title) {
    return ToFullWidth(title);
}

void WritePageFrames(NoteConversion& conversion, const NotePage& page, const Sjis& body) {
    const std::pair<Sjis, Sjis> frames[] = {{PageFileName(page.number), Frameset(conversion, page)},
                                            {MenuFileName(page.number), MenuFrame(conversion, page)},
                                            {DataFileName(page.number), DataFrame(conversion, body)}};
    for (const auto& [name, html] : frames) {
        if (!conversion.files.WritePage(conversion.folder / name, html)) {
            return;
        }
    }
}

}  // namespace kuralim::publishing
