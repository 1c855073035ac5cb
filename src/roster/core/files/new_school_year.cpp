#include "roster/core/files/new_school_year.h"

#include <algorithm>
#include <set>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "roster/core/files/class_boards.h"
#include "roster/core/files/roster_files.h"

namespace kuralim::roster {
namespace {

constexpr int kFirstOfApril = 401;
constexpr int kYearInRosterNumber = 100'000;

NewYearResult CopyForLastYear(const School& school) {
    const Result<Bytes> roster = ReadFile(school.RosterFile());
    const Result<Bytes> classNames = ReadFile(school.ClassNameFile());
    if (!roster || !classNames) {
        return NewYearResult::CannotRead;
    }
    FileReplacement rosterCopy(school.YearlyFile("Meibo", school.year), Sharing::Group);
    FileReplacement classNameCopy(school.YearlyFile("Clasname", school.year), Sharing::Group);
    const bool copied = rosterCopy.Write(*roster) && classNameCopy.Write(*classNames) && rosterCopy.Sync() &&
                        classNameCopy.Commit() && rosterCopy.Commit();
    return copied ? NewYearResult::Done : NewYearResult::CannotWrite;
}

bool IsTeachers(const School& school, const RosterFiles& files, int classCode) {
    return school.HasTeacherClass() ? classCode == files.TeacherClass() : classCode / 100 == kStaffGrade;
}

void KeepOnlyTeachers(const School& school, RosterFiles& files) {
    std::vector<IniText::Entry> teachers;
    for (RosterMember member : files.current.Members()) {
        if (IsTeachers(school, files, member.ClassCode())) {
            member.teacherFlag = school.HasTeacherClass() ? 0 : 1;
            member.rosterNumber =
                (member.rosterNumber / kYearInRosterNumber + 1) % 100 * kYearInRosterNumber + member.ClassNumber();
            teachers.push_back({member.key, member.Value()});
        }
    }
    files.current.Edit().SetSection("Member", teachers);
    files.current.Edit().SetInt("Date", "Nendo", school.year + 1);
}

void RemovePupilClasses(const School& school, RosterFiles& files) {
    for (const int classCode : ClassRange().Codes()) {
        if (!IsTeachers(school, files, classCode)) {
            files.RemoveClass(classCode);
        }
    }
}

Status UpdateAddressBook(const Path& file) {
    const auto promote = [](IniText& book) {
        for (const Sjis& section : book.Sections()) {
            const int number = section.StartsWithNoCase("Member ") ? section.After(" ").ToInt() : 0;
            const Sjis schoolKind = book.Get(section, "School");
            const Sjis memo = book.Get(section, "Memo");
            if (number >= 1 && number <= book.GetInt("SYSTEM", "Count") && !schoolKind.empty() && !memo.empty()) {
                book.Set(section, "Memo", PromoteMemo(memo, schoolKind.ToInt()));
            }
        }
    };
    return Exists(file) ? Profile(file).Change(promote) : Status();
}

void RemoveUser(const School& school, const Sjis& key) {
    RemoveTree(school.homePath / key).Ignore();
    if (!school.noteDataPath.empty()) {
        RemoveTree(school.noteDataPath / key).Ignore();
    }
    RemoveFile(school.kuralimPath / "MAIL" / (key + ".INI")).Ignore();
    if (!school.networkPath.empty()) {
        RemoveTree(school.networkPath / "MAIL" / ("M" + key.Mid(1))).Ignore();
    }
}

/// Gives whether every address book that stays was written.
bool RemoveLeftUsers(const School& school, const std::vector<Sjis>& memberKeys) {
    const std::set<Sjis, LessNoCase> members(memberKeys.begin(), memberKeys.end());
    bool booksWritten = true;
    for (const FileInfo& folder : school.homePath.empty() ? std::vector<FileInfo>() : ListSubfolders(school.homePath)) {
        if (members.contains(folder.name)) {
            booksWritten = UpdateAddressBook(folder.path / "Jibunadr.ini").Ok() && booksWritten;
        } else if (IsUserKey(folder.name.Upper()) && !folder.isLink) {
            RemoveUser(school, folder.name);
        }
    }
    return booksWritten;
}

}  // namespace

NewYearState CheckNewYear(const School& school, const LocalTime& today) {
    if (Profile(school.RosterFile()).Read()->Sections().empty()) {
        return {};
    }
    const int firstDay = Profile(school.SystemFile()).GetInt("Meibo", "ShowNewMeiboDate", kFirstOfApril);
    const auto hasCome = [&](int monthAndDay) {
        return std::pair(school.year + 1, monthAndDay) <= std::pair(today.year, today.month * 100 + today.day);
    };
    return {hasCome(firstDay), hasCome(std::max(firstDay, kFirstOfApril))};
}

NewYearResult TurnOverSchoolYear(School& school, const LocalTime& now) {
    Result<RosterFiles> files = RosterFiles::Load(school);
    if (const NewYearResult copied = files ? CopyForLastYear(school) : NewYearResult::CannotRead;
        copied != NewYearResult::Done) {
        return copied;
    }
    const std::vector<Sjis> memberKeys = files->current.Ini().Keys("Member");
    files->RepairCounters();
    KeepOnlyTeachers(school, *files);
    if (!files->Save()) {
        return NewYearResult::CannotWrite;
    }

    // Only now: were the year not turned over, a second try would replace the backups by empty boards.
    const School ended = school;
    ++school.year;
    RemovePupilClasses(ended, *files);
    const bool classesRemoved = files->Save().Ok();
    const bool boardsEmptied = RollOverBoards(ended, files->TeacherClass(), now).Ok();
    const bool booksWritten = RemoveLeftUsers(ended, memberKeys);
    for (const Sjis& stem : {Sjis("Meibo"), Sjis("MeiboNew"), Sjis("Clasname")}) {
        RemoveFile(ended.YearlyFile(stem, ended.year - 1)).Ignore();
    }
    return classesRemoved && boardsEmptied && booksWritten ? NewYearResult::Done : NewYearResult::CannotWrite;
}

Sjis PromoteMemo(const Sjis& memo, int schoolKind) {
    const int highestGrade = schoolKind > 1 ? 3 : 6;
    const int grade = memo.ToInt();
    const Sjis afterGrade = memo.After("年");
    const Sjis afterClass = afterGrade.After("組");
    const Sjis afterSeat = afterClass.After("番");
    if (grade <= 0 || grade > highestGrade || afterGrade.ToInt() <= 0 || afterClass.ToInt() <= 0 ||
        !afterSeat.Contains(" ")) {
        return memo;
    }
    const Sjis name = afterSeat.CharSizeAt(0) == 1 ? afterSeat.Mid(1) : afterSeat;
    return grade < highestGrade ? Format("%d年 %s", grade + 1, name) : name;
}

Sjis NewYearQuestion(const School& school) {
    const int ending = school.year;
    const Sjis older =
        HasOlderBackup(school) ? Format("前の年度の「BBS.%02d」は削除されます。\n", (ending - 1) % 100) : Sjis();
    const Sjis boards = BacksUpBoards(school)
                            ? Format(
                                  "また、全校の掲示板や学年・クラスの掲示板の内容は、\n"
                                  "「BBS.%02d」というフォルダに移して残します。\n"
                                  "%s"
                                  "掲示板は、空になって新しい年度を始めます。\n"
                                  "（先生用の掲示板やインターネット掲示板の内容はそのまま残ります。）\n\n",
                                  ending % 100, older)
                            : Format(
                                  "また、全校の掲示板や学年・クラスの掲示板の内容は削除されます。\n"
                                  "（先生用の掲示板やインターネット掲示板の内容は削除されません。）\n"
                                  "%s"
                                  "残しておく場合は、NOTESYS.INIの[Meibo] BBSBackupを\n"
                                  "ONにしてから始めてください。\n\n",
                                  older);
    return Format(
               "%d年度の名簿を作成します。\n\n"
               "先生の名簿はそのまま残しますが、児童・生徒のクラス名簿は\n"
               "消してしまいます。\n\n"
               "%d年度の名簿は表示されなくなりますが、データが削除され\n"
               "てなくなるわけではありません。ちゃんと保存されています。\n"
               "%d年度の名簿に名前を登録しますと、\n"
               "%d年度の名簿を参照して、その利用者が以前に作成した情報\n"
               "（ノートデータ、自分のアドレス帳、自分のフォルダ、メール、\n"
               "データベースの情報など）を引き続き利用できるようにします。\n\n",
               ending + 1, ending, ending + 1, ending) +
           boards +
           "これからは新しい名簿に登録された人だけがクラリムを\n"
           "利用できるようになります。\n\n"
           "実行しますか？";
}

}  // namespace kuralim::roster
