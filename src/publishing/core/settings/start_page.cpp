#include "publishing/core/settings/start_page.h"

#include "base/files.h"
#include "base/format.h"
#include "formats/database_files.h"
#include "publishing/core/settings/templates.h"

namespace kuralim::publishing {
namespace {

using Kind = StartPageObjection::Kind;

StartPageObjection Refusal(const Sjis& message) {
    return {Kind::Refused, message};
}

/// The name of another database that starts on this page.
std::optional<Sjis> FindOwner(const WorkCopy& work, Entry asking, const Path& page) {
    for (const DatabaseInfo& database : ReadDatabaseDirectory(work.Paths().dataRoot)) {
        const Entry other{Section::Databases, database.group};
        if (other.number != asking.number && other.IsOn(work.Settings(), "SPECIAL") &&
            page.SameAs(other.Get(work.Settings(), "STARTURL"))) {
            return database.name;
        }
    }
    return std::nullopt;
}

}  // namespace

bool IsAllowedStartPage(const Sjis& address) {
    const std::vector<Sjis> names = Path(address).Components();
    // The conversion owns the boards' and databases' folders: it rewrites and deletes what is in them.
    const auto isConverted = [](const Sjis& folder) {
        return folder.EqualsNoCase(SectionName(Section::Boards)) ||
               folder.EqualsNoCase(SectionName(Section::Databases));
    };
    return !names.empty() && IsSafeRelativePath(address) && !(names.size() == 1 && IsTemplateName(names.front())) &&
           !(names.size() > 1 && isConverted(names.front()));
}

std::optional<StartPageObjection> CheckStartPage(const WorkCopy& work, Entry database, const Sjis& typed) {
    const Sjis text = typed.Lower();
    if (text.empty()) {
        return Refusal("開始ＵＲＬが入力されていません。");
    }
    if (!text.Contains(".")) {
        return Refusal(" 開始ＵＲＬに拡張子がありません。\n 拡張子は .htm または .html を使用してください。");
    }
    if (!text.EndsWith(".htm") && !text.EndsWith(".html")) {
        return Refusal("拡張子は .htm または .html にしてください。");
    }
    if (!IsAllowedStartPage(text)) {
        return Refusal(Format("%s は、開始URLとして使用できません。\n別のものにしてください。", text));
    }
    if (const std::optional<Sjis> owner = FindOwner(work, database, text)) {
        return Refusal(Format(" %s と同じ開始ＵＲＬが設定されています。", *owner));
    }
    const Path& root = work.Paths().siteRoot;
    if (const Path folder = root / Path(text).Parent(); !IsFolder(folder)) {
        return StartPageObjection{Kind::MissingFolder, Format(" %s フォルダが存在しません。", folder)};
    }
    if (Path(text).Components() == std::vector{Sjis(kTopPageName)} && Exists(root / kTopPageName)) {
        return StartPageObjection{Kind::ReplacesTopPage,
                                  "開始URLとして指定されたindex.htmには、システム側で用意した\n"
                                  "初期画面のページが存在します。そのページの代わりに、データ\n"
                                  "ベースの最初の情報に自動でリンクするindex.htmを作成します。\n"
                                  "それでいいですね。"};
    }
    return std::nullopt;
}

std::optional<Sjis> CheckTopPageWritable(const Path& siteRoot) {
    const Path page = siteRoot / kTopPageName;
    if (const std::optional<FileInfo> info = Inspect(page); info && (info->isReadOnly || !CheckWritable(page))) {
        return Format("%sは読み込み専用になっています。上書きすることができません。", page);
    }
    return std::nullopt;
}

}  // namespace kuralim::publishing
