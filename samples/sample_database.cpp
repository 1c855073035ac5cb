#include "samples/sample_database.h"

#include "base/files.h"
#include "samples/sample_note.h"
#include "server/store/db_registry.h"

namespace kuralim::samples {
namespace {

using server::db2;

struct Find {
    int parent;  ///< 0 for a new parent.
    std::int32_t author;
    Sjis title;
    Sjis category;
    Sjis keywords;
    Sjis text;
    int x = 0;
    int y = 0;
};

std::vector<Find> Finds() {
    return {
        {0, 30101, "モンシロチョウ", "虫", "畑 春", "キャベツの葉のうらに、黄色いたまごがありました。", 150, 160},
        {0, 30102, "タンポポ", "草花", "花だん 春", "朝は花が開いていたのに、夕方にはとじていました。", 490, 215},
        {0, 30103, "メダカ", "水の生物", "池 夏", "池の水草のかげに、むれで泳いでいます。", 180, 600},
        {0, 30104, "ダンゴムシ", "虫", "花だん", "石の下に７ひきいました。さわると丸くなります。", 620, 268},
        {1, 30105, "よう虫になったよ", "虫", "畑 春", "たまごのからを食べてから、葉を食べはじめました。"},
        {1, 30102, "さなぎを見つけた", "虫", "畑 夏", "畑のフェンスに、緑色のさなぎがついています。"},
        {3, 30101, "ヤゴもいたよ", "水の生物", "池", "池のそこのどろの中にかくれていました。"},
    };
}

bool AddNames(server::keyword_list& list, std::initializer_list<std::pair<Sjis, Sjis>> names) {
    return std::all_of(names.begin(), names.end(),
                       [&](const auto& name) { return list.add(name.first, name.second) == server::ListResult::Done; });
}

bool AddFind(db2& database, const Find& find, const SchoolMember& author, const server::Server& server) {
    TaggedRecord tags = SampleRecord(server, author, find.title);
    tags["CAT1"] = find.category;
    std::size_t count = 0;
    for (const Sjis& keyword : find.keywords.Words()) {
        tags[server::kKeywordTags.at(count++)] = keyword;
    }
    if (find.parent == 0) {
        tags["MAPX"] = Sjis::Number(find.x);
        tags["MAPY"] = Sjis::Number(find.y);
    }
    const Result<Bytes> bytes = SampleNote(server, author, find.title, find.text);
    FileReplacement note(database.note_folder() / "NEW.NTD");
    return bytes && note.Write(*bytes) &&
           database.add_record(tags, find.parent, db2::kNextNumber, &note) == server::StoreResult::Stored;
}

}  // namespace

Status AddSampleDatabase(const SchoolLayout& school) {
    server::Server server;
    server::db_registry registry(server);
    if (server.config.load(school.Programs()) || registry.db_groups_load()) {
        return Status::Damaged();
    }
    const TaggedRecord request{
        {"NAME", "校庭の生き物"}, {"NAMK", "こうていのいきもの"}, {"KYOK", "理科"}, {"GAKN", "３年"}};
    db2* database = registry.create(request, school.Member(kTeacherClassCode * 100 + 1).userId);
    bool made =
        database != nullptr &&
        AddNames(database->categories(), {{"虫", "むし"}, {"草花", "くさばな"}, {"水の生物", "みずのせいぶつ"}}) &&
        AddNames(database->keywords(),
                 {{"春", "はる"}, {"夏", "なつ"}, {"畑", "はたけ"}, {"池", "いけ"}, {"花だん", "かだん"}});
    for (const Find& find : Finds()) {
        made = made && AddFind(*database, find, school.Member(find.author), server);
    }
    if (!made) {
        return Status::Error(EIO);
    }
    database->mark_updated();
    return {};
}

Status AddSampleMap(const SchoolLayout& school, const Path& builtPrograms) {
    return CopyFile(builtPrograms / "sample_pictures" / "schoolyard.PNG",
                    DatabaseFolder(school.NetworkPath(), "D0001") / "MAP.PNG");
}

}  // namespace kuralim::samples
