#pragma once

#include <optional>
#include <vector>

#include "client/shell/boxes/sticker_dialog.h"
#include "client/shell/state/client_state.h"

namespace kuralim::client {

struct Board {
    Sjis name;
    Sjis explanation;
    bool isAnonymous = false;
    bool isClosed = false;  ///< Nothing may be posted or removed.
    bool isInternet = false;
    bool isReadByOutsiders = false;  ///< By people who do not use Kuralim.
    bool wasReadLast = false;
    int postCount = 0;
    int unreadCount = 0;
    StickerTexts stickerTexts;
};

enum class PostScope { All, Removable };

/// The counts are those of `scope`. Empty when the request failed.
std::vector<Board> FetchBoards(ServerLink& link, PostScope scope);

struct Post {
    bool isUnread = false;
    CTagRecord record;
};

/// Nothing when the request failed.
using PostList = std::optional<std::vector<Post>>;

/// The posts of one board. The last list fetched is kept in TEMP, for as long as the server's stamp stays the same.
class BoardPosts {
public:
    BoardPosts(ClientState& state, Sjis boardName) : m_state(state), m_name(std::move(boardName)) {}

    /// Changes whenever a post is added or removed.
    Sjis FetchStamp();
    /// From the cache if that was written under `stamp`.
    PostList Load(const Sjis& stamp);
    /// From the server.
    PostList Fetch(PostScope scope);

    /// Makes the next `Load` ask the server, after a change that leaves the stamp as it is.
    void Forget() { m_state.boardStamps.erase(m_name); }

    /// "kr", the name with all but lower-case letters and digits escaped, and ".bbs".
    Path CacheFile() const;

private:
    std::optional<std::vector<Sjis>> FetchLines(PostScope scope);

    ClientState& m_state;
    Sjis m_name;
};

}  // namespace kuralim::client
