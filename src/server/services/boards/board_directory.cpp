#include "server/services/boards/board_directory.h"

#include <algorithm>

#include "base/files.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kMaxShortName = 8;
constexpr std::size_t kMaxName = 62;
constexpr std::size_t kMaxAddress = 127;
constexpr std::size_t kMaxText = 255;
constexpr std::int32_t kMaxGrade = 99;
constexpr std::int32_t kStickerKinds = 4;

bool is_usable(const BoardGroup& group) {
    if (group.shortName.size() > kMaxShortName) {
        admin_message(Format("BBS.INI:[%s]:ShortName=%s\n名前が８バイトを超えていますので使えません。", group.Section(),
                             group.shortName));
        return false;
    }
    if (!IsPlainName(group.shortName)) {
        return false;
    }
    if (group.name.size() > kMaxName) {
        admin_message(Format("BBS.INI:[%s]:Name=%-0.80s\n名前が６２バイトを超えていますので使えません。",
                             group.Section(), group.name));
        return false;
    }
    return true;
}

void load_stickers(board_record& board, const IniText& directory) {
    for (int n = 1; n <= kStickerCount; ++n) {
        const Sjis definition = directory.Get(board.section, Format("Egg%d", n));
        if (const std::int32_t kind = definition.ToInt(); kind >= 1 && kind <= kStickerKinds) {
            board.stickers[static_cast<std::size_t>(n - 1)] = {
                kind, definition.After(",").ToInt(),
                directory.Get(board.section, Format("Egg%dTips", n)).Left(kMaxText)};
        }
    }
}

void load_ranges(board_record& board, const IniText& directory) {
    const std::int32_t code = board.classCode;
    board.owners.parse(directory.Get(board.section, "Owner"));
    if (code < 0) {
        board.members.parse("B00000-B99999");
        return;
    }
    if (code > 0) {
        board.members.parse(code > kMaxGrade ? Format("B%03d00-B%03d99", code, code)
                                             : Format("B%01d0000-B%01d9999", code, code));
    }
    const int count = directory.GetInt(board.section, "Count");
    for (const IniText::Entry& entry : directory.Entries(board.section)) {
        const int n = entry.key.StartsWithNoCase("Member") ? entry.key.Upper().After("MEMBER").ToInt() : 0;
        if (n >= 1 && n <= (count == 0 ? 1 : count)) {
            board.members.parse(entry.value);
        }
    }
}

/// Not through a Profile, which would keep every board's file in memory beside its index.
void board_counters_load(board_record& board, const Path& file) {
    const std::lock_guard guard(board.lock);
    board.load_posts(ReadPosts(IniText::Parse(ReadText(file).ValueOr({}))));
}

std::unique_ptr<board_record> board_load(Server& server, const BoardGroup& group, const IniText& directory) {
    auto board = std::make_unique<board_record>();
    board->section = group.Section();
    board->shortName = group.shortName;
    board->name = group.name.empty() ? group.shortName : group.name;
    board->classCode = group.classCode;
    board->mode = directory.GetInt(board->section, "BBS");
    board->editMode = directory.GetInt(board->section, "Editmode");
    board->comment = directory.Get(board->section, "Comment").Left(kMaxText);
    board->mailList = group.mailList.Left(kMaxAddress);
    if (!board->mailList.empty() && board->mailList.EqualsNoCase(server.config.own_address())) {
        admin_message(Format("インターネット掲示板「%s」の\nメールアドレス「%-0.80s」が\n違っています。\n", board->name,
                             board->mailList));
        board->mailList.clear();
    }
    board->environment = board->mailList.empty() ? 0 : directory.GetInt(board->section, "Environment", 1);
    load_stickers(*board, directory);
    load_ranges(*board, directory);
    board_counters_load(*board, BoardFile(server.config.kuralimPath, board->shortName));
    if (board->mode >= 0) {
        server.make_folder(BoardNoteFolder(server.config.networkPath, board->shortName));
    }
    return board;
}

bool is_member(const board_record& board, const user_record& user) {
    const auto code = static_cast<std::uint32_t>(board.classCode);
    return code == user.classNumber / 100 || code == user.classNumber / 10000 ||
           board.members.contains(user.classNumber, user.id);
}

}  // namespace

void board_record::put_post(std::int32_t number, PostEntry post) noexcept {
    m_highest = std::max(m_highest, number);
    listing.forget(number);
    const auto found = m_posts.find(number);
    if (found == m_posts.end()) {
        m_census.came(number, author_id(post));
        m_messageIds.came(number, post);
        m_posts.emplace(number, std::move(post));
        return;
    }
    // Another program may have given the entry another author.
    if (const std::optional<std::uint32_t> before = author_id(found->second); before != author_id(post)) {
        m_census.went(number, before);
        m_census.came(number, author_id(post));
    }
    // A reading changes no record.
    if (found->second.record != post.record) {
        m_messageIds.went(number, found->second);
        m_messageIds.came(number, post);
    }
    found->second = std::move(post);
}

void board_record::drop_post(std::int32_t number) noexcept {
    const auto found = m_posts.find(number);
    if (found == m_posts.end()) {
        return;
    }
    listing.forget(number);
    m_census.went(number, author_id(found->second));
    m_messageIds.went(number, found->second);
    m_posts.erase(found);
}

void board_record::load_posts(std::map<std::int32_t, PostEntry> posts) noexcept {
    m_posts = std::move(posts);
    if (!m_posts.empty()) {
        m_highest = std::max(m_highest, m_posts.rbegin()->first);
    }
    listing = PostListing();
    m_census.reset(m_posts);
    m_messageIds.reset();
}

std::vector<board_record*> BoardDirectory::load(Server& server) {
    const Profile file(BoardDirectoryFile(server.config.kuralimPath));
    const auto directory = file.Read();
    std::vector<board_record*> changed;
    m_boards.clear();
    m_wholeSchoolName = "全校";
    for (const BoardGroup& group : ReadBoardGroups(*directory)) {
        if (!is_usable(group)) {
            continue;
        }
        board_record& board = *m_boards.emplace_back(board_load(server, group, *directory));
        if (board.classCode == kWholeSchoolClass) {
            m_wholeSchoolName = board.name;
        }
        if (group.update.ToInt64() == 1) {
            changed.push_back(&board);
        }
    }
    file.Change([&](IniText& text) {
            for (const board_record* board : changed) {
                text.Remove(board->section, "Update");
            }
            for (const auto& board : m_boards) {
                if (text.GetInt(board->section, "Count") == 0) {
                    text.SetInt(board->section, "Count", 1);
                }
            }
        })
        .Ignore();
    return changed;
}

BoardList BoardDirectory::all() const {
    BoardList list;
    for (const auto& board : m_boards) {
        list.push_back({board.get(), true});
    }
    return list;
}

BoardList BoardDirectory::boards_of(const user_record& user) const {
    BoardList list;
    for (const auto& board : m_boards) {
        const bool isForTeachers = board->classCode <= kTeachersClass;
        if (board->mode < 0 || (isForTeachers && !user.teacher)) {
            continue;
        }
        const bool isOwner = user.teacher || board->owners.contains(user.classNumber, user.id);
        if (isOwner || is_member(*board, user)) {
            list.push_back({board.get(), isOwner});
        }
    }
    return list;
}

BoardList BoardDirectory::class_boards(std::int32_t classValue) const {
    BoardList list;
    for (const auto& board : m_boards) {
        if (board->mode >= 0 && board->members.contains(static_cast<std::uint32_t>(classValue), UINT32_MAX)) {
            list.push_back({board.get(), true});
        }
    }
    return list;
}

board_record* BoardDirectory::find(const std::function<bool(const board_record&)>& fits) const {
    const auto found = std::find_if(m_boards.begin(), m_boards.end(), [&](const auto& board) { return fits(*board); });
    return found == m_boards.end() ? nullptr : found->get();
}

board_record* BoardDirectory::whole_school_board() const {
    return find([&](const board_record& board) { return board.name == m_wholeSchoolName; });
}

}  // namespace kuralim::server
