#include "client/boards/board/boards.h"

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"

namespace kuralim::client {
namespace {

constexpr char kUnreadMark = '*';
constexpr int kFirstKindWithOutsiders = 2;

Board ToBoard(const CTagRecord& record) {
    Board board{
        .name = record.Get("NAME"),
        .explanation = record.Get("EXPL").Replaced("\\n", "\n"),
        .isAnonymous = record.Number("MODE") != 0,
        .isClosed = record.Number("EDIT") != 0,
        .isInternet = record.Number("TYPE") != 0,
        .isReadByOutsiders = record.Number("TYPE") >= kFirstKindWithOutsiders,
        .wasReadLast = record.HasTag("MARK"),
        .postCount = record.Number("CONT"),
        .unreadCount = record.Number("NCNT"),
    };
    for (int sticker = 1; sticker <= kLastSticker; ++sticker) {
        board.stickerTexts[sticker - 1] = record.Get(Format("EG%dT", sticker));
    }
    return board;
}

PostList ToPosts(const std::optional<std::vector<Sjis>>& lines) {
    if (!lines) {
        return std::nullopt;
    }
    std::vector<Post> posts;
    posts.reserve(lines->size());
    for (const Sjis& line : *lines) {
        posts.push_back({line[0] == kUnreadMark, CTagRecord::From(line.Mid(1))});
    }
    return posts;
}

}  // namespace

std::vector<Board> FetchBoards(ServerLink& link, PostScope scope) {
    std::vector<Board> boards;
    if (const auto records = link.AskRecords(CommandLine(
            scope == PostScope::All ? CommandCode::BbsListWithStickers : CommandCode::BbsDelListWithStickers))) {
        for (const CTagRecord& record : *records) {
            boards.push_back(ToBoard(record));
        }
    }
    return boards;
}

Sjis BoardPosts::FetchStamp() {
    // "030 OK", the time, the stamp and the number of posts. The stamp counts seconds only; the number also tells of a
    // post that arrived in the second of the last fetch.
    return m_state.link.Ask(CommandLine(CommandCode::BbsUpdate, m_name)).StampAndCount().value_or("0");
}

PostList BoardPosts::Load(const Sjis& stamp) {
    if (const auto cached = m_state.boardStamps.find(m_name);
        cached != m_state.boardStamps.end() && cached->second == stamp) {
        if (const auto text = ReadText(CacheFile())) {
            return ToPosts(text->Lines());
        }
    }
    Forget();
    const auto lines = FetchLines(PostScope::All);
    if (lines && ReplaceFile(CacheFile(), lines->empty() ? Sjis() : Join(*lines, "\r\n") + "\r\n")) {
        m_state.boardStamps[m_name] = stamp;
    }
    return ToPosts(lines);
}

PostList BoardPosts::Fetch(PostScope scope) {
    // What the user sees now may be newer than the cache.
    Forget();
    return ToPosts(FetchLines(scope));
}

std::optional<std::vector<Sjis>> BoardPosts::FetchLines(PostScope scope) {
    return m_state.link.AskFrames(
        CommandLine(scope == PostScope::All ? CommandCode::BbsTopic : CommandCode::BbsDelTopic, m_name + " 0"));
}

Path BoardPosts::CacheFile() const {
    Sjis escaped;
    for (const std::uint8_t byte : m_name.View()) {
        const bool isPlain = (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        escaped += isPlain ? Format("%c", byte) : Format("%%%02X", byte);
    }
    return TempFolder() / Format("kr%s.bbs", escaped);
}

}  // namespace kuralim::client
