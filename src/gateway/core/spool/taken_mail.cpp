#include "gateway/core/spool/taken_mail.h"

#include <algorithm>
#include <iterator>

#include "base/files.h"
#include "base/format.h"

namespace kuralim::gateway {

TakenMail::TakenMail(Path file, Sjis mailbox) : m_file(std::move(file)), m_mailbox(std::move(mailbox)) {
    const Result<Sjis> text = ReadText(m_file);
    const std::vector<Sjis> lines = text ? text->Lines() : std::vector<Sjis>();
    // Ids of another mailbox say nothing about this one.
    if (!lines.empty() && lines.front() == m_mailbox) {
        m_keys.insert(lines.begin() + 1, lines.end());
    }
}

Sjis TakenMail::ByMessageId(const Sjis& messageId, std::uint64_t size) {
    return messageId.empty() ? Sjis() : Format("M %s %d", messageId, size);
}

Status TakenMail::Remember(const Sjis& key) {
    if (key.empty() || !m_keys.insert(key).second) {
        return {};
    }
    return Save();
}

Status TakenMail::KeepOnly(const std::set<Sjis>& present) {
    std::set<Sjis> kept;
    std::set_intersection(m_keys.begin(), m_keys.end(), present.begin(), present.end(),
                          std::inserter(kept, kept.end()));
    if (kept == m_keys) {
        return {};
    }
    m_keys = std::move(kept);
    return Save();
}

Status TakenMail::Save() const {
    Sjis text = m_mailbox + "\r\n";
    for (const Sjis& key : m_keys) {
        text += key + "\r\n";
    }
    return ReplaceFile(m_file, text);
}

}  // namespace kuralim::gateway
