#pragma once

#include "client/boards/screen_test.h"
#include "client/databases/database.h"

namespace kuralim::client {

using kit::Click;
using kit::ClickItem;
using kit::Enter;
using testing::ElementsAre;

/// The pupil's database "生き物", with three keywords and two kinds, and a classmate who has it open.
class DatabaseTest : public ScreenTest {
protected:
    DatabaseTest() {
        LogIn(kit::kPupil);
        state.link.Accepts(CommandLine(
            CommandCode::AddDb, *CTagRecord{{"NAME", "生き物"}, {"NAMK", "いきもの"}, {"GAKN", "全校"}}.Build()));
        for (const Sjis& name : Sjis("はる なつ いけ").Words()) {
            state.link.Accepts(CommandLine(CommandCode::KeywordPut, ListChange::Add,
                                           *CTagRecord{{"MODE", "0"}, {"KANA", name}, {"NAME", name}}.Build()));
        }
        for (const Sjis& name : Sjis("くさ むし").Words()) {
            state.link.Accepts(CommandLine(CommandCode::CategoryPut, ListChange::Add,
                                           *CTagRecord{{"MODE", "0"}, {"KANA", name}, {"NAME", name}}.Build()));
        }
        classmate.emplace(school.Login(kit::kClassmate));
        classmate->Require("310 DATABSE-OPEN 1");
    }

    /// Files an entry under the name of any member.
    void Add(std::int32_t author, int parent, const Sjis& title, const Sjis& keyword = "はる") {
        const CTagRecord record{{"FRMB", Sjis::Number(author)},
                                {"MAJR", Sjis::Number(parent)},
                                {"TITL", title},
                                {"CAT1", "むし"},
                                {"KEY1", keyword}};
        ASSERT_TRUE(classmate->AddEntry(record, kit::NoteBuilder(title).Encode()).StartsWith("30 OK"));
    }

    CTagRecord Stored(const Sjis& number) { return classmate->AskRecords("590 DB_ATTRIB " + number).at(0); }

    const CurrentDatabase database{.name = "生き物", .number = 1, .showNames = true};
    std::optional<kit::ProtocolClient> classmate;
};

}  // namespace kuralim::client
