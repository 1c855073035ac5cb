#include "samples/layout/school_layout.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/ini_text.h"
#include "base/profile.h"
#include "formats/board_files.h"
#include "formats/roster_file.h"

namespace kuralim::samples {
namespace {

struct SchoolClass {
    std::int32_t code;
    Sjis name;
    int size;
};

constexpr char kSchoolName[] = "みどり小学校";
constexpr std::uint32_t kSerialsPerYear = 10000;
constexpr std::uint32_t kTeacherYear = 80;

std::vector<SchoolClass> Classes() {
    return {{101, "１年１組", 5},
            {102, "１年２組", 5},
            {301, "３年１組", SchoolLayout::kLargestClass},
            {601, "６年１組", 10},
            {kTeacherClassCode, "先生", 3}};
}

/// The lists have no common divisor, so no two members get the same name.
Sjis MemberName(std::size_t index) {
    const std::vector<Sjis> family = Sjis("青木 石川 上田 遠藤 小川 加藤 木村 工藤 小林 佐藤 鈴木 高橋 中村").Words();
    const std::vector<Sjis> given = Sjis("さくら 大輝 ひなた 翔太 美咲 健 あおい 悠人 結衣 陸 七海").Words();
    return family[index % family.size()] + "　" + given[index % given.size()];
}

int CurrentSchoolYear() {
    constexpr int kApril = 4;
    const LocalTime today = SystemClock().LocalNow();
    return today.month < kApril ? today.year - 1 : today.year;
}

Sjis ClassNamesText() {
    IniText ini;
    for (const SchoolClass& schoolClass : Classes()) {
        ini.Set("Class", Sjis::Number(schoolClass.code), schoolClass.name);
    }
    return ini.Text();
}

Sjis BoardDirectoryText() {
    IniText ini;
    int count = 0;
    const auto addBoard = [&](const Sjis& name, std::int32_t classCode, const Sjis& comment) {
        ini.SetInt("System", "GroupCount", ++count);
        ini.SetSection(Format("Group %d", count), {{"ShortName", Format("B%04d", count)},
                                                   {"Name", name},
                                                   {"BBS", "0"},
                                                   {"Count", "1"},
                                                   {"Class", Sjis::Number(classCode)},
                                                   {"Comment", comment}});
    };
    addBoard("全校", kWholeSchoolClass, "学校のみんなが読める掲示板です。");
    addBoard("先生", kTeachersClass, "先生どうしの掲示板です。教室のパソコンからも読めます。");
    for (const SchoolClass& schoolClass : Classes()) {
        if (schoolClass.code != kTeacherClassCode) {
            addBoard(schoolClass.name, schoolClass.code, schoolClass.name + "の掲示板です。");
        }
    }
    return ini.Text();
}

Sjis ListText(const Sjis& words) {
    return Join(words.Words(), "\r\n") + "\r\n";
}

}  // namespace

SchoolLayout::SchoolLayout(Path root, int mostPerClass) : m_root(std::move(root)), m_schoolYear(CurrentSchoolYear()) {
    std::map<std::uint32_t, std::uint32_t> serials;
    for (const SchoolClass& schoolClass : Classes()) {
        const auto entryYear = static_cast<std::uint32_t>(m_schoolYear - schoolClass.code / 100 + 1) % 100;
        const std::uint32_t year = schoolClass.code == kTeacherClassCode ? kTeacherYear : entryYear;
        for (int seat = 1; seat <= std::min(schoolClass.size, mostPerClass); ++seat) {
            m_members.push_back({year * kSerialsPerYear + ++serials[year], schoolClass.code * 100 + seat,
                                 MemberName(m_members.size())});
        }
    }
}

const SchoolMember& SchoolLayout::Member(std::int32_t classNumber) const {
    const auto member = std::find_if(m_members.begin(), m_members.end(),
                                     [&](const SchoolMember& each) { return each.classNumber == classNumber; });
    if (member == m_members.end()) {
        throw std::invalid_argument("nobody has the class-number " + std::to_string(classNumber));
    }
    return *member;
}

Path SchoolLayout::HomeFolder(std::int32_t classNumber) const {
    return HomePath() / UserKey(Member(classNumber).userId);
}

Path SchoolLayout::NoteFolder(std::int32_t classNumber) const {
    return NoteDataPath() / UserKey(Member(classNumber).userId) / "NOTE";
}

Sjis SchoolLayout::SystemSettings(std::uint16_t port) const {
    IniText ini;
    // NATUse lets several PCs share one address, as they do when one machine plays the classroom.
    ini.SetSection("System", {{"SchoolName", kSchoolName},
                              {"SchoolNameKana", "みどりしょうがっこう"},
                              {"SchoolNameEng", "Midori Elementary School"},
                              {"SchoolTel", "0300000001"},
                              {"School", "1"},
                              {"Country", "日本"},
                              {"Prefecture", "東京都"},
                              {"City", "みどり市"},
                              {"NATUse", "on"},
                              {"KuralimPath", KuralimPath().Text()},
                              {"NetworkPath", NetworkPath().Text()},
                              {"HomePath", HomePath().Text()},
                              {"NoteDataPath", NoteDataPath().Text()},
                              {"SpoolPath", SpoolPath().Text()},
                              {"HTTPPath", HTTPPath().Text()},
                              {"AvailableDiskSize", "20"},
                              {"DeleteTime", "3:00"}});
    ini.SetInt("Config", "Port", port);
    ini.SetSection("Syslog", {{"LogDir", LogDir().Text()}, {"HoldDates", "7"}});
    ini.Set("Meibo", "MeiboDir", MeiboDir().Text());
    ini.SetSection("Postman", {{"InternetAccessMode", "0"}, {"MailCheckMode", "1"}, {"EtcExtList", "BMP,GIF,JPG,PNG"}});
    ini.SetSection("Internet",
                   {{"ADRS", "midori@school.example"}, {"SMTPPORT", "25"}, {"POP3PORT", "110"}, {"SMTPAUTH", "0"}});
    return ini.Text();
}

Sjis SchoolLayout::ClientSettings(std::uint16_t port) const {
    IniText ini;
    ini.SetSection("Config", {{"ServerAddress", "127.0.0.1"},
                              {"Port", Sjis::Number(port)},
                              {"NetworkPath", NetworkPath().Text()},
                              {"NoteDataPath", NoteDataPath().Text()},
                              {"NoteDisk", "A"},
                              {"MailCheckTime", "1"}});
    ini.SetSection("System", {{"School", "1"}, {"SchoolName", kSchoolName}});
    ini.Set("Login", "NoteDiskUse", "OFF");
    ini.Set("Editer", "ObjectLibPath", ObjectLibPath().Text());
    return ini.Text();
}

Sjis SchoolLayout::RosterText() const {
    IniText ini;
    ini.SetInt("Date", "Nendo", m_schoolYear);
    for (const SchoolMember& member : m_members) {
        const RosterMember line{UserKey(member.userId), member.name, 0, 0,
                                m_schoolYear % 100 * 100000 + member.classNumber};
        ini.Set("Member", line.key, line.Value());
        ini.SetInt("Count", Format("%02d", member.userId / kSerialsPerYear), member.userId % kSerialsPerYear);
    }
    ini.SetInt("TFlg", "Teacher", kTeacherClassCode);
    return ini.Text();
}

Status SchoolLayout::Create(std::uint16_t port) const {
    std::vector<Path> folders = {
        Programs() / "drives" / "A", HomePath(), LogDir(), HTTPPath(), MeiboDir(), ObjectLibPath()};
    for (const Path& name : {Path("MAIL"), Path("BBS"), Path("DB")}) {
        folders.push_back(KuralimPath() / name);
        folders.push_back(NetworkPath() / name);
    }
    for (const Path& name : {Path("SEND"), Path("RECEIVE"), Path("HOLD")}) {
        folders.push_back(SpoolPath() / name);
    }
    for (const SchoolMember& member : m_members) {
        folders.push_back(NoteFolder(member.classNumber));
    }
    for (const Path& folder : folders) {
        if (const Status made = MakeFolders(folder); !made) {
            return made;
        }
    }

    const std::pair<Path, Sjis> files[] = {
        {Programs() / kRosterFileName, RosterText()},
        {Programs() / kClassNameFileName, ClassNamesText()},
        {Programs() / "Notever.txt", "6\r\n"},
        {BoardDirectoryFile(KuralimPath()), BoardDirectoryText()},
        {KuralimPath() / "DB" / "DATABASE.INI", "[System]\r\nGroupCount=0\r\n"},
        {KuralimPath() / "DB" / "GAKUNEN.TXT", ListText("全校 １年 ２年 ３年 ４年 ５年 ６年 先生")},
        {KuralimPath() / "DB" / "KAMOKU.TXT", ListText("国語 社会 算数 理科 生活 音楽 図工 家庭 体育 総合 その他")},
        {ClientFile(), ClientSettings(port)},
        {SystemFile(), SystemSettings(port)},
    };
    for (const auto& [path, text] : files) {
        // A new school has nothing to lose, so its files need not wait for the disk.
        if (const Status written = AppendToFile(path, text); !written) {
            return written;
        }
    }
    return {};
}

Status SchoolLayout::OfferStickers() const {
    const std::map<int, Sjis> meanings = {
        {3, "読みました"}, {4, "すてきですね"}, {5, "よくできました"}, {6, "たいへんよくできました"}};
    const Status defined = Profile(BoardDirectoryFile(KuralimPath())).Change([&](IniText& ini) {
        for (int board = ini.GetInt("System", "GroupCount"); board > 0; --board) {
            for (const auto& [sticker, meaning] : meanings) {
                ini.Set(Format("Group %d", board), Format("Egg%d", sticker), "1,0");
                ini.Set(Format("Group %d", board), Format("Egg%dTips", sticker), meaning);
            }
        }
    });
    return defined ? Profile(ClientFile()).Set("Config", "SealFunction", "ON") : defined;
}

Status SchoolLayout::InstallPictures(const Path& builtPrograms) const {
    const Path countries = builtPrograms / "COUNTRY.TXT";
    if (const Status copied = IsFile(countries) ? CopyFile(countries, Programs() / countries.Leaf()) : Status();
        !copied) {
        return copied;
    }
    for (const FileInfo& picture : ListFiles(builtPrograms, "*.BMP")) {
        if (const Status copied = CopyFile(picture.path, Programs() / picture.name); !copied) {
            return copied;
        }
    }
    return {};
}

Status SchoolLayout::InstallPaintSamples(const Path& builtPrograms) const {
    const Path pictures = builtPrograms / "sample_pictures";
    const Path graphPaper = Programs() / "graph_paper";
    Status done = CopyTree(pictures / "stamps", ObjectLibPath() / "スタンプ");
    if (done) {
        done = CopyTree(pictures / "graph_paper", graphPaper);
    }
    return done ? Profile(ClientFile()).Set("Editer", "GraphPath", graphPaper.Text()) : done;
}

Status SchoolLayout::InstallSite(const Path& builtPrograms) const {
    const Path site = builtPrograms / "site";
    return IsFolder(site) ? CopyTree(site, HTTPPath()) : Status();
}

}  // namespace kuralim::samples
