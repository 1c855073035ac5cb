#pragma once

#include <gmock/gmock.h>

#include "base/format.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/waiting.h"

namespace kuralim {

inline constexpr char kConfirm[] = "確認(かくにん)";
inline constexpr char kMap[] = "情報マップ";

/// The teacher's database with three parents. The last two lie on each other, and the first has a child.
class MapRoom : public testing::Test, protected kit::Classroom {
protected:
    MapRoom() {
        teacher.CreateDatabase("生き物");
        teacher.Require("330 ADD " + *TaggedRecord{{"MODE", "0"}, {"KANA", "むし"}, {"NAME", "虫"}}.Build());
        teacher.Require("350 ADD " + *TaggedRecord{{"MODE", "0"}, {"KANA", "はる"}, {"NAME", "春"}}.Build());
        Add({{"FRMB", "30101"}, {"TITL", "モンシロチョウ"}, {"MAPX", "201"}, {"MAPY", "151"}});
        Add({{"FRMB", "30102"}, {"TITL", "ダンゴムシ"}, {"MAPX", "201"}, {"MAPY", "251"}});
        Add({{"FRMB", "30103"}, {"TITL", "テントウムシ"}, {"MAPX", "206"}, {"MAPY", "256"}});
        Add({{"FRMB", "30102"}, {"TITL", "たまご"}, {"MAJR", "1"}});
    }

    void Add(TaggedRecord entry) {
        entry.Set("CAT1", "虫");
        entry.Set("KEY1", "春");
        teacher.AddEntry(entry, kit::NoteBuilder(entry.Get("TITL")).Encode());
    }

    /// With both rows of buttons. Each user has a PC of their own unless `pc` names another.
    kit::DesktopWindow OpenMap(std::int32_t classNumber, const Sjis& pc = {}) {
        LogIn(classNumber, pc.empty() ? Format("pc%d", classNumber) : pc).Click("データベース");
        desktop.Window("データベース").WaitForText("生き物").Click("決めた");
        return desktop.Window("データベース名：生き物").Click("マップ").Click("▼").WaitForText("動かす");
    }

    void LogOut(kit::DesktopWindow& map) {
        map.Click("終わり").WaitUntilClosed();
        desktop.Window("データベース").Click("終わり").WaitUntilClosed();
        desktop.Window("クラリム").Click("終わり").WaitUntilClosed();
    }

    bool AwaitEvent(const Sjis& text) {
        return kit::WaitUntil([&] { return school.EventLog().Contains(text); });
    }

    /// A colleague of the teacher who sits at the client.
    kit::ProtocolClient teacher = school.Login(kit::kTeacher + 1);
};

}  // namespace kuralim
