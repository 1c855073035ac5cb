#include "publishing/pages/site/list_parts.h"

#include "base/format.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {
namespace {

constexpr std::size_t kLongTitleSize = 39;
constexpr std::size_t kCutTitleSize = 30;
constexpr char kTableTag[] = "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=3 BGCOLOR=\"#F5F3E1\">\n";

Sjis SectionTitle(Section section) {
    return section == Section::Boards ? Sjis("電子掲示板") : Sjis("データベース");
}

}  // namespace

Sjis BlankPairsToWide(const Sjis& text) {
    return text.Replaced("  ", "　");
}

Sjis Column(const Sjis& text) {
    return EscapeHtml(BlankPairsToWide(text));
}

Sjis TitleColumn(const Sjis& title) {
    return Column(Format("%-40s", title.size() < kLongTitleSize ? title : title.Left(kCutTitleSize) + "・・・"));
}

Sjis AuthorAndDateColumns(const Sjis& author, const Sjis& date, Privacy privacy) {
    const Sjis name = privacy.HidesAll() ? Sjis() : Format("%-22s", privacy.Apply(author));
    return Column(name + Format("%d年%s月%s日%s時%s分", date.Mid(0, 4).ToInt(), date.Mid(4, 2), date.Mid(6, 2),
                                date.Mid(8, 2), date.Mid(10, 2)));
}

Sjis ColumnCaptions(Privacy privacy) {
    return privacy.HidesAll() ? Sjis("題　名                           年　月　日")
                              : Sjis("題　名                          だれから               年　月　日");
}

Sjis SubopenFunction() {
    return R"(function subopen(pageURL){
var win1=window.open(pageURL,"subwindow","width=640,height=480,resizable=yes,scrollbars=yes");
win1.focus();
}
)";
}

Sjis OpensNote(const Sjis& folder) {
    return Format("href=\"javascript:subopen('%s/%s')\"", folder, PageFileName(1));
}

Sjis HeadingTable(Section section, const Sjis& name, Privacy privacy, const Sjis& cells) {
    const Sjis picture = section == Section::Boards ? Sjis("bbsm") : Sjis("dbm");
    const Sjis width = privacy.HidesAll() ? Sjis("COLSPAN=4 WIDTH=470") : Sjis("COLSPAN=5 WIDTH=550");
    return Sjis(kTableTag) + Format("<TR><TD WIDTH=35 NOWRAP><img src=\"../../image/%s.gif\" alt=\"\"></TD>", picture) +
           Format("<TD %s NOWRAP>%s：<BR><Font size=5><center>%s</center></Font></TD>\n", width, SectionTitle(section),
                  EscapeHtml(name)) +
           "<TD><TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 BGCOLOR=\"#F5F3E1\">\n" + cells +
           "\n</TABLE></TD></TR></TABLE>";
}

void WriteSectionIndex(Site& site, Section section, const Sjis& captions, const Sjis& rows) {
    Sjis html = OpenHead(site.settings.excludeRobots) + WriteListStyleHead();
    html += site.ReadTemplate(HeaderTemplate::Main(section));
    if (rows.empty()) {
        html += Format("\n%s<BR>現在、%sのデータはありません。\n", kPlainBodyTag, SectionTitle(section));
    } else {
        html += Sjis("\n<UL>") + kTableTag + captions + rows + "</TABLE>\n</UL>\n";
    }
    if (site.files.MakeFolders(site.Folder(section))) {
        site.files.WritePage(site.Folder(section) / "index.htm", html + "</BODY>\n</HTML>\n");
    }
}

}  // namespace kuralim::publishing
