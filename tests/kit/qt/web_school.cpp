#include "kit/qt/web_school.h"

#include <QRegularExpression>
#include <filesystem>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "formats/board_files.h"

namespace kuralim::kit {
namespace {

void Require(Status status) {
    if (!status) {
        throw std::runtime_error("cannot prepare the school: " + status.Message());
    }
}

}  // namespace

WebSchool::WebSchool() {
    Require(InstallSite(BuiltProgram("KRWEBSET").Parent()));
}

void WebSchool::AddPosts(const NoteBuilder& note, const TaggedRecord& tags, int count) const {
    const Bytes bytes = note.Encode();
    const Path folder = BoardNoteFolder(NetworkPath(), "B0001");
    Require(MakeFolders(folder));
    Require(Profile(BoardFile(KuralimPath(), "B0001")).Change([&](IniText& board) {
        for (int added = 0; added < count; ++added) {
            const int number = board.GetInt(kPostSection, "End") + 1;
            const Sjis name = Format("B%07d", number);
            TaggedRecord record{{"FILE", name}, {"MSGI", Format("m%d", number)}, {"DATE", "20240510093000"}};
            for (const auto& [tag, value] : tags) {
                record[tag] = value;
            }
            board.SetInt(kPostSection, "End", number);
            board.Set(kPostSection, PostKey(number), PostEntry{"240001", 0, *record.Build()}.Value());
            Require(AppendToFile(folder / (name + ".NTD"), Sjis::FromBytes(bytes)));
        }
    }));
}

Sjis WebSchool::Page(const Path& belowRoot) const {
    return ReadText(HTTPPath() / belowRoot).ValueOr({}).Replaced("\r\n", "\n");
}

std::map<std::string, std::string> WebSchool::Files() const {
    std::map<std::string, std::string> files;
    for (const auto& found : std::filesystem::recursive_directory_iterator(HTTPPath().Native())) {
        if (found.is_regular_file()) {
            files[found.path()] = ReadText(Path::FromUtf8(found.path()))->Raw();
        }
    }
    return files;
}

std::vector<std::string> WebSchool::BrokenLinks() const {
    const QRegularExpression address(R"((?:href="|src="|subopen\('|url[(=])([\w./-]+)["')])",
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> broken;
    for (const auto& [file, contents] : Files()) {
        // The links of a template count from the page that it is copied into.
        if (!file.ends_with(".htm") || file.ends_with("hed.htm")) {
            continue;
        }
        for (auto matches = address.globalMatch(QString::fromLatin1(contents.c_str())); matches.hasNext();) {
            const auto target = std::filesystem::path(file).parent_path() / matches.next().captured(1).toStdString();
            if (!std::filesystem::is_regular_file(target)) {
                broken.push_back(file + " -> " + target.string());
            }
        }
    }
    return broken;
}

}  // namespace kuralim::kit
