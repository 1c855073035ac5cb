#include "publishing/pages/site/database_site.h"

#include <map>

#include "base/files.h"
#include "base/format.h"
#include "publishing/core/html/markup.h"
#include "publishing/core/settings/start_page.h"
#include "publishing/pages/site/bookkeeping.h"
#include "publishing/pages/site/database_pages.h"
#include "publishing/pages/site/list_parts.h"

namespace kuralim::publishing {
namespace {

constexpr char kListName[] = "index.htm";
constexpr char kMapName[] = "map.htm";
constexpr char kMapPictureName[] = "MAP.PNG";

/// The form in which a database is published.
struct Plan {
    /// In the index of all databases. Otherwise it is reached through its start page.
    bool listed = true;
    bool hasList = true;
    bool hasMap = false;
    Sjis startPage;
    Sjis endAddress;

    bool IsNotesOnly() const { return !hasList && !hasMap; }
};

Plan PlanOf(const IniText& settings, Entry entry, bool hasMapPicture) {
    Plan plan{.hasMap = hasMapPicture || entry.IsOn(settings, "MAP")};
    if (entry.IsOn(settings, "SPECIAL")) {
        plan.hasMap = plan.hasMap && !entry.IsOff(settings, "MAP");
        plan.hasList = !entry.IsOff(settings, "PAGE");
        plan.listed = entry.Get(settings, "DB", "ON") == "ON" && !plan.IsNotesOnly();
        plan.hasList = plan.hasList || plan.listed;
        plan.startPage = entry.Get(settings, "STARTURL");
        plan.endAddress = entry.Get(settings, "ENDURL");
    }
    return plan;
}

/// The page of the entry's folder on which a visitor arrives; by what is there, so that the link always works.
Sjis FrontPage(const Path& folder, const DatabaseInfo& database) {
    const bool onMap = IsFile(folder / kMapName) && (database.opensOnMap || !IsFile(folder / kListName));
    return onMap ? Sjis(kMapName) : Sjis(kListName);
}

struct Counts {
    int parents = 0;
    int children = 0;
};

class DatabaseWriter {
public:
    DatabaseWriter(Site& site, const DatabaseInfo& database, const Plan& plan)
        : m_site(site),
          m_plan(plan),
          m_entry{Section::Databases, database.group},
          m_rebuild(site, m_entry),
          m_folder(site.Folder(m_entry)),
          m_dataFolder(DatabaseFolder(site.settings.paths.dataRoot, database.shortName)),
          m_noteFolder(DatabaseFolder(site.settings.paths.networkRoot, database.shortName)),
          m_pages{.database = database,
                  .privacy = ResolveNamePrivacy(*site.profile.Read(), m_entry),
                  .excludeRobots = site.settings.excludeRobots,
                  .headerTemplate = site.ReadTemplate(HeaderTemplate::Sub(Section::Databases)),
                  .exitAddress = plan.listed ? Sjis("../index.htm") : ExitAddress(plan.endAddress, "../../")} {}

    Counts Write() {
        const Counts counts{m_pages.database.parents, m_pages.database.children};
        if (counts.parents != 0 && m_site.files.MakeFolders(m_folder)) {
            ReadFamilies();
            ConvertNotes();
            WriteListAndMap();
            if (!m_plan.listed) {
                WriteStartRedirect();
            }
        }
        m_rebuild.Finish(counts.parents != 0, {{"COUNTOYA", counts.parents}, {"COUNTKO", counts.children}});
        return counts;
    }

private:
    void ReadFamilies() {
        const Result<std::vector<DatabaseEntry>> entries = ReadDatabaseEntries(m_dataFolder);
        const DatabaseInfo& totals = m_pages.database;
        if (!m_site.files.Check(entries.Error(), m_dataFolder / "DB2.PG") ||
            std::ssize(*entries) < std::int64_t{totals.parents} + totals.children) {
            m_site.progress.Tell("エラー", "oyaエラーが発生しました。");
        }
        if (entries) {
            m_pages.families = GroupEntries(*entries);
        }
        for (Family& family : m_pages.families) {
            m_shown[family.parent.Folder()] = &family.parent;
            for (Information& child : family.children) {
                m_shown[child.Folder()] = &child;
            }
        }
    }

    Path NoteFile(const Information& information) const {
        return m_noteFolder / (information.entry.number.NoteName() + ".NTD");
    }

    bool HasPage(const Sjis& folder, int page) const {
        const auto found = m_shown.find(folder);
        return found != m_shown.end() && NoteReader(NoteFile(*found->second)).FindPage(page) != nullptr;
    }

    /// The folder of the first parent that has a note to show; empty when there is none.
    Sjis FindFirstParent() const {
        for (const Family& family : m_pages.families) {
            if (HasPage(family.parent.Folder(), 1)) {
                return family.parent.Folder();
            }
        }
        return {};
    }

    ConversionContext Context() const {
        const WebGenSettings& settings = m_site.settings;
        ConversionContext context{
            .privacy = m_pages.privacy,
            .excludeRobots = settings.excludeRobots,
            .scriptMenu = true,
            .hasNeighbourPage = [this](const Sjis& folder, int page) { return HasPage(folder, page); }};
        // Pupils of another school cannot be reached at this school's address.
        if (m_pages.database.schoolTel == settings.schoolTel && !settings.schoolAddress.empty()) {
            context.mailAddress = settings.schoolAddress;
        }
        if (m_plan.IsNotesOnly()) {
            context.exit = NotesOnlyExit{m_plan.endAddress, FindFirstParent()};
        }
        return context;
    }

    void ConvertNotes() {
        const ConversionContext context = Context();
        for (const auto& [folder, information] : m_shown) {
            if (m_rebuild.HasFailed()) {
                return;
            }
            m_site.progress.ShowItem(information->entry.tags.Get("TITL"));
            const NoteReader note(NoteFile(*information));
            if (note.Fault() == NoteFault::CannotOpen) {
                m_site.progress.Tell("ERR", Format("%s:%d", NoteFile(*information), note.SystemError().Code()));
            }
            information->converted = m_site.notes.ConvertNote(note, m_folder / folder, context);
        }
    }

    void WriteListAndMap() {
        SiteFiles& files = m_site.files;
        if (m_plan.hasMap) {
            const Result<NotePayload> picture = NotePayload::FromFile(m_noteFolder / kMapPictureName);
            const MapLook look{.settings = ReadMapSettings(m_dataFolder),
                               .hasBackground = picture && files.MakeFolders(m_folder / "img") &&
                                                files.Write(m_folder / "img" / kMapPictureName, *picture)};
            files.WritePage(m_folder / kMapName, WriteDatabaseMapPage(m_pages, look, m_plan.hasList));
        }
        if (m_plan.hasList) {
            files.WritePage(m_folder / kListName, WriteDatabaseIndexPage(m_pages, m_plan.hasMap));
        }
    }

    /// The start page's folder is the teacher's to make; without it there is no start page.
    void WriteStartRedirect() {
        const Path file = m_site.settings.paths.siteRoot / m_plan.startPage;
        const Sjis firstNote = m_plan.IsNotesOnly() ? FindFirstParent() : Sjis();
        if (!IsAllowedStartPage(m_plan.startPage) || !IsFolder(file.Parent()) ||
            (m_plan.IsNotesOnly() && firstNote.empty())) {
            return;
        }
        Sjis target;
        for (std::size_t depth = Path(m_plan.startPage).Components().size(); depth > 1; --depth) {
            target += "../";
        }
        target += m_entry.Address() + "/";
        target += m_plan.IsNotesOnly() ? firstNote + "/" + PageFileName(1) : FrontPage(m_folder, m_pages.database);
        m_site.files.WritePage(file, OpenHead(m_site.settings.excludeRobots) +
                                         Format("<META http-equiv=\"refresh\" content=\"0;url=%s\">\n", target) +
                                         "</HEAD></HTML>\n");
    }

    Site& m_site;
    const Plan& m_plan;
    const Entry m_entry;
    Rebuild m_rebuild;
    const Path m_folder;
    const Path m_dataFolder;
    const Path m_noteFolder;
    DatabasePages m_pages;
    /// Everything in m_pages.families, by folder.
    std::map<Sjis, Information*> m_shown;
};

Counts CarryOver(Site& site, Entry entry) {
    const auto settings = site.profile.Read();
    const Counts counts{entry.Get(*settings, "COUNTOYA").ToInt(), entry.Get(*settings, "COUNTKO").ToInt()};
    if (counts.parents == 0) {
        SwitchOff(site, entry);
    }
    return counts;
}

Sjis IndexRow(int row, const DatabaseInfo& database, const Sjis& address, Counts counts) {
    return Format(
        "<TR><TD ALIGN=right>%d</TD><TD ALIGN=left><a href=\"%s\" >%s</a></TD><TD align=left>%s</TD>"
        "<TD align=left>%s</TD><TD ALIGN=right>%d件</TD><TD ALIGN=right>%d件</TD></TR>\n",
        row, address, EscapeHtml(DisplayName(database)), EscapeHtml(database.subject), EscapeHtml(database.grade),
        counts.parents, counts.children);
}

}  // namespace

std::vector<Sjis> BuildDatabaseSite(Site& site) {
    const std::vector<DatabaseInfo> databases = ReadDatabaseDirectory(site.settings.paths.dataRoot);
    std::vector<Fate> fates;
    for (const DatabaseInfo& database : databases) {
        const Source source{!database.markedDeleted && !database.shortName.empty(), database.update};
        fates.push_back(RemoveStaleEntry(site, {Section::Databases, database.group}, source));
    }

    std::vector<Entry> published;
    std::vector<Sjis> startPages;
    Sjis rows;
    int rowCount = 0;
    for (const DatabaseInfo& database : databases) {
        const Entry entry{Section::Databases, database.group};
        const Fate fate = fates[database.group - 1];
        if (fate == Fate::Skip) {
            continue;
        }
        const Path mapPicture = DatabaseFolder(site.settings.paths.networkRoot, database.shortName) / kMapPictureName;
        const Plan plan = PlanOf(*site.profile.Read(), entry, IsFile(mapPicture));
        const Counts counts =
            fate == Fate::Rebuild ? DatabaseWriter(site, database, plan).Write() : CarryOver(site, entry);
        if (counts.parents == 0) {
            continue;
        }
        published.push_back(entry);
        if (!plan.startPage.empty()) {
            startPages.push_back(plan.startPage);
        }
        if (plan.listed) {
            const Sjis address = entry.FolderName() + "/" + FrontPage(site.Folder(entry), database);
            rows += IndexRow(++rowCount, database, address, counts);
        }
    }
    RemoveUnpublished(site, Section::Databases, published);
    WriteSectionIndex(site, Section::Databases,
                      "<TR><TH>番号<TH>データベース名<TH>科目<TH>学年<TH>親情報<TH>子情報</TR>\n", rows);
    return startPages;
}

}  // namespace kuralim::publishing
