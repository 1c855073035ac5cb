#include <sqlite3.h>

#include <random>

#include "kit/figures.h"
#include "kit/school.h"
#include "server/store/db_registry.h"

using namespace kuralim;
using namespace kuralim::server;

namespace {

constexpr int kEntries = 5000;
constexpr int kEntriesPerParent = 5;
constexpr int kEntriesPerTurn = 100;
constexpr int kKeywords = 200;
constexpr int kQueryRuns = 9;

Sjis Keyword(std::size_t number) {
    return Format("言葉%03d", number);
}

/// Each parent is followed by its children.
std::vector<TaggedRecord> MakeEntries() {
    std::mt19937 random(1);
    std::vector<TaggedRecord> entries;
    for (int i = 0; i < kEntries; ++i) {
        entries.push_back({{"TITL", Format("校庭で見つけた生き物 %d", i)},
                           {"FRMI", Format("%06d", 240001 + random() % 400)},
                           {"FRMN", "山田　花子"},
                           {"SCLN", "みどり小学校"},
                           {"SCLT", "0300000001"},
                           {"DATE", Format("202605%02d100000", 1 + random() % 28)},
                           {"CAT1", Format("種類%d", random() % 10)},
                           {"KEY1", Keyword(random() % kKeywords)},
                           {"KEY2", Keyword(random() % kKeywords)},
                           {"KEY3", Keyword(random() % kKeywords)}});
    }
    return entries;
}

/// The same entries under the same seven keys, with a parent's counters kept in the transaction of its child.
class SqliteStore {
public:
    explicit SqliteStore(const Path& file) {
        bench::Require(sqlite3_open(file.Native().c_str(), &m_database) == SQLITE_OK, "SQLite opens");
        const char* schema = R"(
            PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF;
            CREATE TABLE entry(major, minor, children, author, date, category, key1, key2, key3, tags);
            CREATE UNIQUE INDEX number ON entry(major, minor);
            CREATE UNIQUE INDEX id ON entry(author, major, minor);
            CREATE UNIQUE INDEX date ON entry(major, minor, date);
            CREATE UNIQUE INDEX category ON entry(category, major, minor);
            CREATE UNIQUE INDEX key1 ON entry(key1, major, minor);
            CREATE UNIQUE INDEX key2 ON entry(key2, major, minor);
            CREATE UNIQUE INDEX key3 ON entry(key3, major, minor);
            CREATE TRIGGER child AFTER INSERT ON entry WHEN new.minor > 0 BEGIN
                UPDATE entry SET children = children + 1 WHERE major = new.major AND minor = 0;
            END;)";
        bench::Require(sqlite3_exec(m_database, schema, nullptr, nullptr, nullptr) == SQLITE_OK, "SQLite has a schema");
        m_insert = Prepare("INSERT INTO entry VALUES(?, ?, 0, ?, ?, ?, ?, ?, ?, ?)");
        m_search = Prepare(R"(
            SELECT major, sum(minor > 0) FROM (
                SELECT major, minor FROM entry WHERE key1 BETWEEN ?1 AND ?2 UNION ALL
                SELECT major, minor FROM entry WHERE key2 BETWEEN ?1 AND ?2 UNION ALL
                SELECT major, minor FROM entry WHERE key3 BETWEEN ?1 AND ?2)
            GROUP BY major ORDER BY major)");
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore() {
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_search);
        sqlite3_close(m_database);
    }

    void Add(EntryNumber number, const TaggedRecord& tags) {
        int column = 0;
        for (const int value : {number.major, number.minor, tags.Number("FRMI")}) {
            sqlite3_bind_int(m_insert, ++column, value);
        }
        for (const Tag tag : {"DATE", "CAT1", "KEY1", "KEY2", "KEY3"}) {
            Bind(m_insert, ++column, tags.Get(tag));
        }
        Bind(m_insert, ++column, *tags.Build());
        bench::Require(sqlite3_step(m_insert) == SQLITE_DONE, "SQLite stores an entry");
        sqlite3_reset(m_insert);
    }

    std::vector<ParentHit> Search(const Sjis& word) {
        Bind(m_search, 1, word);
        Bind(m_search, 2, word + '\xFF');
        std::vector<ParentHit> hits;
        while (sqlite3_step(m_search) == SQLITE_ROW) {
            hits.push_back({static_cast<uint32_t>(sqlite3_column_int(m_search, 0)),
                            static_cast<uint32_t>(sqlite3_column_int(m_search, 1))});
        }
        sqlite3_reset(m_search);
        return hits;
    }

private:
    sqlite3_stmt* Prepare(const char* text) {
        sqlite3_stmt* statement = nullptr;
        bench::Require(sqlite3_prepare_v2(m_database, text, -1, &statement, nullptr) == SQLITE_OK, text);
        return statement;
    }
    static void Bind(sqlite3_stmt* statement, int column, const Sjis& text) {
        sqlite3_bind_blob(statement, column, text.Raw().data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_search = nullptr;
};

EntryNumber NumberOf(int position) {
    return {position / kEntriesPerParent + 1, position % kEntriesPerParent};
}

void MeasureAdding(db2& database, SqliteStore& sqlite) {
    std::vector<TaggedRecord> entries = MakeEntries();
    double ours = 0;
    double theirs = 0;
    // They take turns, so that other work on the machine slows both alike.
    for (int first = 0; first < kEntries; first += kEntriesPerTurn) {
        theirs += bench::Milliseconds([&] {
            for (int i = first; i < first + kEntriesPerTurn; ++i) {
                sqlite.Add(NumberOf(i), entries[i]);
            }
        });
        ours += bench::Milliseconds([&] {
            for (int i = first; i < first + kEntriesPerTurn; ++i) {
                const int parent = NumberOf(i).IsParent() ? 0 : NumberOf(i).major;
                const StoreResult result = database.add_record(entries[i], parent, db2::kNextNumber);
                bench::Require(result == StoreResult::Stored, "an entry is stored");
            }
        });
    }
    bench::ReportAgainst("Adding 5,000 database entries", ours, 1.5, "SQLite", theirs, "ms");
}

void MeasureSearching(db2& database, SqliteStore& sqlite) {
    using Results = std::vector<std::vector<ParentHit>>;
    const auto microsecondsEach = [](Results& results, const auto& search) {
        const auto searchAll = [&] {
            results.clear();
            for (int i = 0; i < kKeywords; ++i) {
                results.push_back(search(Keyword(i)));
            }
        };
        return bench::Milliseconds(searchAll, kQueryRuns) * 1000 / kKeywords;
    };
    Results expected;
    Results found;
    const double theirs = microsecondsEach(expected, [&](const Sjis& word) { return sqlite.Search(word); });
    const double ours = microsecondsEach(found, [&](const Sjis& word) { return database.search_keywords({word}); });
    bench::Require(found == expected && !found.front().empty(), "both find the same entries");
    bench::ReportAgainst("A keyword query among 5,000 entries", ours, 1.5, "SQLite", theirs, "us");
}

}  // namespace

int main() {
    const kit::School school;
    Server server;
    db_registry registry(server);
    bench::Require(!server.config.load(school.Programs()) && !registry.db_groups_load(), "the school loads");
    db2* database = registry.create({{"NAME", "生き物"}}, 1);
    bench::Require(database != nullptr && database->db_recover(), "a database is made");
    SqliteStore sqlite(school.Root() / "yardstick.db");

    MeasureAdding(*database, sqlite);
    MeasureSearching(*database, sqlite);

    database->close_and_save();
    const double opening = bench::Milliseconds([&] { database->db_recover(); });
    bench::Require(database->total_parents() + database->total_children() == kEntries, "all entries are counted");
    bench::Report("Opening a database of 5,000 entries", opening, 1000, "ms");
}
