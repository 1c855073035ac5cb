#include "server/services/boards/post_listing.h"

#include <climits>

namespace kuralim::server {
namespace {

/// Rounds down, so that the chunks of negative numbers, which a damaged file may hold, do not overlap.
std::int64_t chunk_of(std::int64_t number, std::int64_t span) {
    return number >= 0 ? number / span : -((-number + span - 1) / span);
}

/// The first post at or after `number`, which may lie beyond the numbers a post can have.
template <typename Posts>
auto first_from(const Posts& posts, std::int64_t number) {
    return number > INT32_MAX ? posts.end() : posts.lower_bound(static_cast<std::int32_t>(number));
}

}  // namespace

std::optional<std::uint32_t> author_id(const PostEntry& post) {
    return post.author == kInternetAuthor ? std::nullopt
                                          : std::optional(static_cast<std::uint32_t>(post.author.ToInt()));
}

void PostListing::forget(std::int32_t number) {
    m_changed.insert(number);
}

std::optional<std::int32_t> PostListing::next_stale(const std::map<std::int32_t, PostEntry>& posts,
                                                    std::int32_t from) const {
    const std::int64_t firstKey = chunk_of(from, kSpan);
    std::optional<std::int32_t> stale;
    if (const auto changed = first_from(m_changed, firstKey * kSpan); changed != m_changed.end()) {
        stale = static_cast<std::int32_t>(chunk_of(*changed, kSpan));
    }
    for (auto post = first_from(posts, firstKey * kSpan); post != posts.end();) {
        const auto key = static_cast<std::int32_t>(chunk_of(post->first, kSpan));
        if (stale && key >= *stale) {
            break;
        }
        if (!m_chunks.contains(key)) {
            return key;
        }
        post = first_from(posts, (static_cast<std::int64_t>(key) + 1) * kSpan);
    }
    return stale;
}

std::size_t PostListing::rebuild(std::int32_t key, const std::map<std::int32_t, PostEntry>& posts,
                                 const Encoder& encoder) {
    const std::int64_t first = static_cast<std::int64_t>(key) * kSpan;
    const std::int64_t end = first + kSpan;
    const auto found = m_chunks.find(key);
    const std::shared_ptr<const ListedChunk> old = found == m_chunks.end() ? nullptr : found->second;
    auto chunk = std::make_shared<ListedChunk>();
    std::size_t encoded = 0;
    std::size_t oldIndex = 0;
    for (auto post = first_from(posts, first); post != posts.end() && post->first < end; ++post) {
        const std::int32_t number = post->first;
        while (old && oldIndex < old->posts.size() && old->posts[oldIndex].number < number) {
            ++oldIndex;
        }
        ListedPost listed{.number = number, .author = author_id(post->second)};
        listed.offset = static_cast<std::uint32_t>(chunk->text.size());
        const ListedPost* kept =
            old && oldIndex < old->posts.size() && old->posts[oldIndex].number == number && !m_changed.contains(number)
                ? &old->posts[oldIndex]
                : nullptr;
        if (kept) {
            listed.fits = kept->fits;
            chunk->text.append(old->text, kept->offset, kept->size);
        } else {
            const std::optional<Sjis> text = encoder(post->second);
            ++encoded;
            listed.fits = text.has_value();
            chunk->text += text ? text->Raw() : std::string();
        }
        listed.size = static_cast<std::uint32_t>(chunk->text.size()) - listed.offset;
        chunk->posts.push_back(listed);
    }
    m_changed.erase(first_from(m_changed, first), first_from(m_changed, end));
    if (chunk->posts.empty()) {
        m_chunks.erase(key);
    } else {
        m_chunks.insert_or_assign(key, std::move(chunk));
    }
    return encoded;
}

bool PostListing::encode(const std::map<std::int32_t, PostEntry>& posts, const Encoder& encoder, std::int32_t from,
                         std::size_t budget) {
    std::size_t encoded = 0;
    for (bool isFirst = true; const std::optional<std::int32_t> key = next_stale(posts, from); isFirst = false) {
        if (!isFirst && encoded >= budget) {
            return false;
        }
        encoded += rebuild(*key, posts, encoder);
    }
    return true;
}

PostListing::Chunks PostListing::chunks(std::int32_t from) const {
    Chunks taken;
    for (auto chunk = m_chunks.lower_bound(static_cast<std::int32_t>(chunk_of(from, kSpan))); chunk != m_chunks.end();
         ++chunk) {
        taken.push_back(chunk->second);
    }
    return taken;
}

}  // namespace kuralim::server
