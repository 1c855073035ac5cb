#pragma once

#include <map>
#include <optional>

#include "formats/board_files.h"

namespace kuralim::server {

/// A board's posts by the message id in their records, by which other schools name a post in their notices. Made at
/// the first question, since most boards never get one, and then kept in step with the posts.
///
/// Guarded by the board's lock.
class MessageIds {
public:
    using Posts = std::map<std::int32_t, PostEntry>;

    /// The lowest numbered of `posts` whose record has the id; none for an empty id.
    std::optional<std::int32_t> find(const Posts& posts, const Sjis& id);
    void came(std::int32_t number, const PostEntry& post);
    void went(std::int32_t number, const PostEntry& post);
    /// The posts are all new.
    void reset() { m_numbers.reset(); }

private:
    static std::size_t hash_of(const PostEntry& post);

    /// The numbers by the hash of their ids, which a question checks against the records.
    std::optional<std::multimap<std::size_t, std::int32_t>> m_numbers;
};

}  // namespace kuralim::server
