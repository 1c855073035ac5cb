#include "roster/ui/identity_dialogs.h"

#include "base/format.h"
#include "pictures/qt_text.h"
#include "roster/ui/boxes.h"

namespace kuralim::roster {
namespace {

Sjis SourceText(Candidate::Source source) {
    switch (source) {
    case Candidate::Source::ThisYear: return "今年度の";
    case Candidate::Source::LastYear: return "昨年度の";
    case Candidate::Source::Newcomer: break;
    }
    return "転入生の";
}

Sjis SeatText(const Candidate& candidate) {
    const RosterMember& member = candidate.member;
    return Format("%s   %d年%2d組  %2d番", SourceText(candidate.source), member.Grade(), member.ClassCode() % 100,
                  member.Seat());
}

}  // namespace

std::optional<Sjis> IdentityDialogs::ChooseNamesake(const Sjis& name, const std::vector<Candidate>& namesakes) {
    std::vector<Sjis> lines;
    lines.reserve(namesakes.size());
    for (const Candidate& candidate : namesakes) {
        lines.push_back(SeatText(candidate));
    }
    ChoiceBox box(m_parent, "確認",
                  "該当する人を選んで、”決めた”を押してください。\n転入生の場合は、”新規作成”ボタンを押してください。",
                  lines, "新規作成");
    box.SetHeading(ToQt(Format("「%s」さんと\n同姓同名の人が見つかりました。", name)));
    box.SetEscapeResult(std::nullopt);
    const std::optional<std::size_t> chosen = box.Choose();
    return chosen ? std::optional(namesakes.at(*chosen).member.key) : std::nullopt;
}

bool IdentityDialogs::ConfirmRename(const Sjis& oldName, const Sjis& newName) {
    desktop::MascotBox box(m_parent, "確認",
                           ToQt(Format("「%s」さんを\n「%s」さんに\n名前を変更しますか？", oldName, newName)));
    box.SetPicture("mascot/ask");
    box.AddButton("はい", desktop::kBoxOk);
    box.AddButton("いいえ", desktop::kBoxCancel);
    box.SetEscapeResult(std::nullopt);
    return box.Run() == desktop::kBoxOk;
}

std::optional<Sjis> IdentityDialogs::ChooseRenamed(const Sjis& name, const std::vector<Candidate>& others) {
    std::vector<Sjis> lines;
    lines.reserve(others.size());
    for (const Candidate& candidate : others) {
        lines.push_back(SeatText(candidate) + " " + candidate.member.name);
    }
    ChoiceBox box(m_parent, "確認",
                  "\n転入生ですか？\n転入生の場合は、”転入生”ボタンを押してください。\n\n名前の変更である場合は、\n"
                  "リストから該当する生徒を選んで、”決めた”ボタンを\n押してください。",
                  lines, "転入生");
    box.SetHeading(ToQt(Format("「%s」さんは、", name)));
    box.SetEscapeResult(std::nullopt);
    while (const std::optional<std::size_t> chosen = box.Choose()) {
        const Candidate& candidate = others.at(*chosen);
        if (candidate.source != Candidate::Source::ThisYear ||
            desktop::AskQuestion(
                m_parent, "確認",
                "この生徒は、\n現在、別のクラスに存在しています。\nこのクラスに移動します。\n\nよろしいですか？")) {
            return candidate.member.key;
        }
    }
    return std::nullopt;
}

}  // namespace kuralim::roster
