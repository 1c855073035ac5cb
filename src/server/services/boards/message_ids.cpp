#include "server/services/boards/message_ids.h"

#include "formats/tagged_record.h"

namespace kuralim::server {
namespace {

Sjis id_of(const PostEntry& post) {
    return TaggedRecord::From(post.record).Get("MSGI");
}

}  // namespace

std::size_t MessageIds::hash_of(const PostEntry& post) {
    return std::hash<Sjis>()(id_of(post));
}

std::optional<std::int32_t> MessageIds::find(const Posts& posts, const Sjis& id) {
    if (id.empty()) {
        return std::nullopt;
    }
    if (!m_numbers) {
        m_numbers.emplace();
        for (const auto& [number, post] : posts) {
            m_numbers->emplace(hash_of(post), number);
        }
    }
    std::optional<std::int32_t> lowest;
    const auto [first, end] = m_numbers->equal_range(std::hash<Sjis>()(id));
    for (auto candidate = first; candidate != end; ++candidate) {
        const auto post = posts.find(candidate->second);
        if ((!lowest || candidate->second < *lowest) && post != posts.end() && id_of(post->second) == id) {
            lowest = candidate->second;
        }
    }
    return lowest;
}

void MessageIds::came(std::int32_t number, const PostEntry& post) {
    if (m_numbers) {
        m_numbers->emplace(hash_of(post), number);
    }
}

void MessageIds::went(std::int32_t number, const PostEntry& post) {
    if (!m_numbers) {
        return;
    }
    const auto [first, end] = m_numbers->equal_range(hash_of(post));
    for (auto entry = first; entry != end; ++entry) {
        if (entry->second == number) {
            m_numbers->erase(entry);
            return;
        }
    }
}

}  // namespace kuralim::server
