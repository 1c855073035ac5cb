#include "client/databases/list/database_changes.h"

#include "base/format.h"
#include "client/databases/word_lists.h"
#include "client/shell/state/session.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

constexpr int kHighestGrade = 9;

Sjis NamesRecord(const DatabaseNames& names) {
    return RecordOf(TagEntry("NAMK", names.reading) + TagEntry("NAME", names.name) + TagEntry("KYOK", names.subject) +
                    TagEntry("GAKN", names.grade));
}

bool SendToDatabase(ServerLink& link, const CurrentDatabase& database, const CommandLine& command) {
    const OpenDatabase open(link, database);
    return open.IsOpen() && link.Accepts(command);
}

Tag TagOf(DatabaseSwitch which) {
    constexpr Tag kTags[] = {"NMSK", "MAP ", "EDIT", "EXCG"};
    return kTags[static_cast<int>(which)];
}

CommandLine CommandOf(DatabaseSwitch which, const Sjis& value) {
    switch (which) {
    case DatabaseSwitch::ShowNames: return CommandLine(CommandCode::DbNameKeyword);
    case DatabaseSwitch::MapFirst: return CommandLine(CommandCode::DbRename, RecordOf(TagEntry("MAP ", value)));
    case DatabaseSwitch::EditLocked: return CommandLine(CommandCode::DbEditMode);
    case DatabaseSwitch::ExchangeLocked: return CommandLine(CommandCode::DbExchangeMode);
    }
    return CommandLine(CommandCode::DbNameKeyword);
}

}  // namespace

DatabaseNames DatabaseNames::From(const CTagRecord& listRecord) {
    return {listRecord.Get("NAMK"), listRecord.Get("NAME"), listRecord.Get("KYOK"), listRecord.Get("GAKN")};
}

void DatabaseNames::WriteTo(CTagRecord& listRecord) const {
    listRecord.Set("NAMK", reading);
    listRecord.Set("NAME", name);
    listRecord.Set("KYOK", subject);
    listRecord.Set("GAKN", grade);
}

std::vector<Sjis> OfferedGrades(const Session& session) {
    std::vector<Sjis> grades;
    for (int grade = 1; grade <= kHighestGrade; ++grade) {
        if (session.isTeacher || grade == session.grade) {
            grades.push_back(ToWideDigits(grade) + "年");
        }
    }
    grades.emplace_back("全校");
    if (session.isTeacher) {
        grades.emplace_back("先生");
    }
    return grades;
}

bool CreateDatabase(ServerLink& link, const DatabaseNames& names) {
    if (!link.Accepts(CommandLine(CommandCode::AddDb, NamesRecord(names)))) {
        return false;
    }
    const ListWord kinds[] = {{"はじめに", "はじめに"}, {"しつもん", "質問"}, {"こたえ", "答え"},
                              {"さくひん", "作品"},     {"かんそう", "感想"}, {"いけん", "意見"},
                              {"しょうかい", "紹介"}};
    for (const ListWord& kind : kinds) {
        if (WordList::Categories(link).Add(kind) != WordList::Change::Done) {
            break;
        }
    }
    return true;
}

bool RenameDatabase(ServerLink& link, const CurrentDatabase& database, const DatabaseNames& names) {
    return SendToDatabase(link, database, CommandLine(CommandCode::DbRename, NamesRecord(names)));
}

bool IsOn(const CTagRecord& listRecord, DatabaseSwitch which) {
    return listRecord.Number(TagOf(which)) != 0;
}

bool ToggleSwitch(ServerLink& link, CTagRecord& listRecord, DatabaseSwitch which) {
    const Sjis value = Sjis::Number(IsOn(listRecord, which) ? 0 : 1);
    if (!SendToDatabase(link, CurrentDatabase::From(listRecord), CommandOf(which, value))) {
        return false;
    }
    listRecord.Set(TagOf(which), value);
    return true;
}

}  // namespace kuralim::client
