#include <algorithm>

#include "base/format.h"
#include "formats/japanese_text.h"
#include "publishing/core/html/markup.h"
#include "publishing/pages/site/database_pages.h"
#include "publishing/pages/site/list_parts.h"

namespace kuralim::publishing {
namespace {

constexpr int kMapHeight = 1112;
constexpr int kLongestLabel = 500;
constexpr int kRowGap = 7;
constexpr int kColumnGap = 8;

/// Shows the children of the parent that is pointed at under its label, until the next click.
constexpr char kMenuFunctions[] = R"(var openMenu = null;
function closeMenu() {
    if (openMenu) {
        openMenu.style.visibility = "hidden";
        openMenu = null;
    }
}
function showMenu(e, id) {
    closeMenu();
    openMenu = document.getElementById(id);
    if (openMenu) {
        var label = e.currentTarget.getBoundingClientRect();
        openMenu.style.left = label.left + window.pageXOffset + 13 + "px";
        openMenu.style.top = label.bottom + window.pageYOffset + "px";
        openMenu.style.visibility = "visible";
    }
}
document.onclick = closeMenu;
)";

int LabelPixels(const MapSettings& settings) {
    return settings.largeText ? 21 : 11;
}

int LabelChars(const MapSettings& settings) {
    return std::clamp(settings.labelChars, 0, kLongestLabel);
}

/// Stacks the parents that have no place on the map down its left edge, in columns.
class FreePlaces {
public:
    explicit FreePlaces(const MapSettings& settings)
        : m_rowHeight(LabelPixels(settings) + kRowGap),
          m_columnWidth((LabelChars(settings) + 1) * LabelPixels(settings) + kColumnGap) {}

    QPoint Take() {
        const QPoint place = m_next;
        m_next.ry() += m_rowHeight;
        if (m_next.y() + m_rowHeight > kMapHeight) {
            m_next = {m_next.x() + m_columnWidth, 0};
        }
        return place;
    }

private:
    int m_rowHeight;
    int m_columnWidth;
    QPoint m_next;
};

Sjis LabelOf(const Information& information, const MapSettings& settings, Privacy privacy) {
    const TaggedRecord& tags = information.entry.tags;
    const Privacy shown{.showsSurname = privacy.showsSurname && settings.showSurname,
                        .showsGivenName = privacy.showsGivenName && settings.showGivenName};
    Sjis label = shown.Apply(tags.Get("FRMN"));
    if (settings.showTitle || (!settings.showSurname && !settings.showGivenName)) {
        label = (label.empty() ? label : RemoveBlanks(label) + "：") + tags.Get("TITL");
    }
    return EscapeHtml(label.Left(2 * LabelChars(settings)));
}

Sjis LabelRules(const MapSettings& settings) {
    const std::optional<std::uint32_t> fill = MapColour(settings.cardFillColour);
    Sjis colours = Format("color: %s;", HtmlColour(MapColour(settings.cardTextColour).value_or(0)));
    Sjis border = "0px";
    if (fill) {
        colours += Format(" background-color: %s;", HtmlColour(*fill));
        border = Format("1px solid %s", HtmlColour(*fill));
    }
    const int size = LabelPixels(settings);
    return Format(R"(a { text-decoration: none; border-color: gray; font-size: %dpx; white-space: nowrap; }
a:link, a:visited { %s }
#map { position: relative; margin-top: 1em; }
#links { position: absolute; left: 0; top: 0; margin: 0; }
div.menu { position: absolute; %s border: %s; padding: 0.1em; margin: 0;
  font-size: %dpx; min-width: %dem; visibility: hidden; }
div.menu ul { margin: 0; padding-left: 1.5em; }
div.menu li { line-height: 1.5em; }
)",
                  size, colours, colours, border, size, LabelChars(settings));
}

/// The three places in the page to which each parent adds something.
struct MapParts {
    Sjis places;
    Sjis labels;
    Sjis menus;
};

MapParts PlaceFamilies(const DatabasePages& pages, const MapSettings& settings) {
    MapParts parts;
    FreePlaces freePlaces(settings);
    for (const Family& family : pages.families) {
        const DatabaseEntry& parent = family.parent.entry;
        const int number = parent.number.major;
        const QPoint own(parent.tags.Number("MAPX"), parent.tags.Number("MAPY"));
        const QPoint place = own.isNull() ? freePlaces.Take() : own;
        const Sjis id = Format("%s%d", family.childCount > 0 ? Sjis("OyaKo") : Sjis("Oya"), number);
        parts.places += Format("a#%s {position: absolute; left:%dpx; top:%dpx;}\n", id, place.x(), place.y());

        Sjis hover;
        if (!family.children.empty()) {
            hover = Format(" onmouseover=\"showMenu(event, 'menu%d')\"", number);
            parts.menus += Format("<div id=\"menu%d\" class=\"menu\"><ul>", number);
            for (const Information& child : family.children) {
                parts.menus += Format("<li><a %s>%s</a></li>", child.Href(), LabelOf(child, settings, pages.privacy));
            }
            parts.menus += "</ul></div>\n";
        }
        parts.labels += Format("<a id=\"%s\" %s%s>%s%s</a>\n", id, family.parent.Href(), hover, ParentMark(family),
                               LabelOf(family.parent, settings, pages.privacy));
    }
    return parts;
}

}  // namespace

Sjis WriteDatabaseMapPage(const DatabasePages& pages, const MapLook& look, bool linksList) {
    const MapParts parts = PlaceFamilies(pages, look.settings);
    Sjis html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n  \"http://www.w3.org/TR/html4/strict.dtd\">\n"
        "<html lang=\"ja\">\n<head>\n";
    html += Sjis(kCharsetLine) + RobotsLine(pages.excludeRobots) + pages.headerTemplate;
    html += Sjis("<style type=\"text/css\">\n") + LabelRules(look.settings) + DatabaseButtonRules() + parts.places;
    html += Sjis("</style>\n") + ScriptElement(Sjis(kMenuFunctions) + SubopenFunction()) + "\n</head>\n<body>\n";
    html += pages.Heading(linksList ? HeadingButton("index.htm", "saga", "さがす") : Sjis()) + "\n<div id=\"map\">\n";
    if (look.hasBackground) {
        html += "<img id=\"back1\" src=\"img/MAP.PNG\" alt=\"\">\n";
    }
    return html + "<p id=\"links\">\n" + parts.labels + "</p>\n</div>\n" + parts.menus + "</body>\n</html>\n";
}

}  // namespace kuralim::publishing
