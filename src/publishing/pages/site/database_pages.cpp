#include "publishing/pages/site/database_pages.h"

#include "base/format.h"
#include "publishing/core/html/markup.h"
#include "publishing/pages/site/list_parts.h"

namespace kuralim::publishing {
namespace {

constexpr std::size_t kLongestName = 63;

/// Unfolds one parent's children, and folds those of the parent before.
constexpr char kTreeMenuFunction[] = R"(var openedItem = null;
function treeMenu(id) {
    var item = document.getElementById(id);
    if (openedItem) {
        openedItem.style.display = "none";
    }
    openedItem = item == openedItem ? null : item;
    if (openedItem) {
        openedItem.style.display = "block";
    }
}
)";

Sjis KeywordsOf(const TaggedRecord& tags) {
    std::vector<Sjis> keywords = {tags.Get("KEY1"), tags.Get("KEY2"), tags.Get("KEY3")};
    std::erase(keywords, Sjis());
    return keywords.empty() ? Sjis("-") : Join(keywords, "-");
}

/// Category, title, author, date and keywords.
Sjis Columns(const Information& information, Privacy privacy) {
    const TaggedRecord& tags = information.entry.tags;
    const Sjis category = tags.Get("CAT1").empty() ? Sjis("なし") : tags.Get("CAT1");
    return Column(Format(" %-9s", category)) +
           Format("<a %s >%s</a>", information.Href(), TitleColumn(tags.Get("TITL"))) +
           AuthorAndDateColumns(tags.Get("FRMN"), tags.Get("DATE"), privacy) + Column(Sjis("  ") + KeywordsOf(tags));
}

Sjis FamilyLines(const Family& family, Privacy privacy) {
    const int number = family.parent.entry.number.major;
    Sjis html =
        Format("</ul><dd><span style=\"cursor:pointer\" onClick=\"treeMenu('menu%d')\" class=\"green\">\n", number);
    html += Format("<DIV CLASS=\"px\">%s%s%s</DIV></span><ul style=\"display:none\" id=\"menu%d\">",
                   Column(Format("%3d(%3d) ", number, family.childCount)), ParentMark(family),
                   Columns(family.parent, privacy), number);
    for (const Information& child : family.children) {
        html +=
            Format("<DIV CLASS=\"px\">　　<img src=\"../../image/kos.gif\" alt=\"\">%s</DIV>", Columns(child, privacy));
    }
    return html;
}

}  // namespace

Sjis Information::Href() const {
    return converted ? OpensNote(Folder()) : Sjis();
}

std::vector<Family> GroupEntries(const std::vector<DatabaseEntry>& entries) {
    std::vector<Family> families;
    for (const DatabaseEntry& entry : entries) {
        if (entry.number.IsParent()) {
            if (!entry.IsDeleted()) {
                families.push_back({.parent = {entry}});
            }
        } else if (!families.empty() && families.back().parent.entry.number == entry.number.Parent()) {
            ++families.back().childCount;
            if (!entry.IsDeleted()) {
                families.back().children.push_back({entry});
            }
        }
    }
    return families;
}

Sjis DatabasePages::Heading(const Sjis& furtherButton) const {
    const Sjis counts = Format("<TD WIDTH=80 nowrap><Font size=2>親情報：%d件<BR>子情報：%d件</Font>\n",
                               database.parents, database.children);
    const Sjis buttons = Format("<TD id=\"links1\" WIDTH=70 nowrap align=center>%s%s</TD>",
                                HeadingButton(exitAddress, "end_m", "おわり"), furtherButton);
    return HeadingTable(Section::Databases, DisplayName(database), privacy, counts + buttons);
}

Sjis DisplayName(const DatabaseInfo& database) {
    return database.name.empty() ? database.shortName : database.name.Left(kLongestName);
}

Sjis HeadingButton(const Sjis& address, const Sjis& picture, const Sjis& label) {
    return Format("<A href=\"%s\"><img src=\"../../image/%s.gif\" alt=\"%s\" BORDER=\"0\"></A>", address, picture,
                  label);
}

Sjis ParentMark(const Family& family) {
    return Format("<img src=\"../../image/%s.gif\" alt=\"\" BORDER=\"0\">",
                  family.childCount > 0 ? Sjis("oyako") : Sjis("oyas"));
}

Sjis WriteDatabaseIndexPage(const DatabasePages& pages, bool linksMap) {
    Sjis html = OpenHead(pages.excludeRobots) + pages.headerTemplate + WriteIndexStyleHead();
    html += ScriptElement(Sjis(kTreeMenuFunction) + SubopenFunction()) + "\n</HEAD>" + kListBodyTag;
    html += pages.Heading(linksMap ? HeadingButton("map.htm", "map", "マップ") : Sjis());
    html +=
        "<BR CLEAR=\"all\"><Font size=2><DIV ALIGN=\"right\"><img src=\"../../image/oyako.gif\" alt=\"\">"
        "をクリックすると関連する子情報が表示されます。</DIV></Font><PRE>";
    html += Format(
        "<DIV CLASS=\"gray\"><DIV CLASS=\"px\">No.(子数)  種類                 %s          キーワード </DIV></DIV>",
        ColumnCaptions(pages.privacy));
    for (const Family& family : pages.families) {
        html += FamilyLines(family, pages.privacy);
    }
    return html + kListEnd;
}

}  // namespace kuralim::publishing
