#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/board_files.h"

namespace kuralim::server {

/// The author of every post from the Internet. It has five digits, so no user ID is written like it.
inline constexpr char kInternetAuthor[] = "99999";

/// The author's user ID; none for a post from the Internet.
std::optional<std::uint32_t> author_id(const PostEntry& post);

/// A post as a listing of its board holds it.
struct ListedPost {
    std::int32_t number = 0;
    /// The author's user ID; none for a post from the Internet.
    std::optional<std::uint32_t> author;
    /// Whether its record fits in a frame; one that does not is left out of the listing.
    bool fits = false;
    std::uint32_t offset = 0;  ///< Of its record in the chunk's text.
    std::uint32_t size = 0;
};

/// The listed records of the posts of a range of numbers, one after another.
struct ListedChunk {
    std::string text;
    std::vector<ListedPost> posts;  ///< By number.
};

/// A board's posts as its listing sends them, encoded once for every reader: each record with its reading count and
/// the board's name. What differs from reader to reader, the mark of an unread post and a bookmark, is not in it.
///
/// A board of 20,000 posts is listed by a whole class at once; encoding every record for every reader made the
/// listing slow and kept the heaps' locks busy. The posts are held in chunks of a range of numbers each, so that a
/// change encodes one post again and copies its chunk's other records, and a listing only takes the chunks.
///
/// Guarded by the board's lock, which every call needs.
class PostListing {
public:
    /// Gives the record of a post as a listing sends it, without a bookmark; none when it does not fit in a frame.
    using Encoder = std::function<std::optional<Sjis>(const PostEntry& post)>;
    using Chunks = std::vector<std::shared_ptr<const ListedChunk>>;

    /// A post has come, changed or gone.
    void forget(std::int32_t number);
    /// Encodes the chunks of the posts numbered `from` or more that are missing or changed, until `budget` posts have
    /// been encoded (at least one chunk). Gives whether all of them are current.
    bool encode(const std::map<std::int32_t, PostEntry>& posts, const Encoder& encoder, std::int32_t from,
                std::size_t budget);
    /// The chunks that hold the posts numbered `from` or more, and maybe a few before; current after `encode` gave
    /// true under the same lock.
    Chunks chunks(std::int32_t from) const;

private:
    static constexpr std::int32_t kSpan = 256;  ///< Post numbers to a chunk.

    /// The first chunk of posts numbered `from` or more that is missing or changed.
    std::optional<std::int32_t> next_stale(const std::map<std::int32_t, PostEntry>& posts, std::int32_t from) const;
    /// Gives the number of posts encoded.
    std::size_t rebuild(std::int32_t key, const std::map<std::int32_t, PostEntry>& posts, const Encoder& encoder);

    std::map<std::int32_t, std::shared_ptr<const ListedChunk>> m_chunks;  ///< By number / kSpan.
    std::set<std::int32_t> m_changed;  ///< Posts forgotten since their chunk was encoded.
};

}  // namespace kuralim::server
