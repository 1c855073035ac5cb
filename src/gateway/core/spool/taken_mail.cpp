#include "gateway/core/spool/taken_mail.h"

#include <algorithm>

#include "base/files.h"
#include "base/format.h"

namespace kuralim::gateway {
namespace {

Sjis Details(std::uint64_t listedSize, const Sjis& messageId) {
    return listedSize == 0 && messageId.empty() ? Sjis() : Format("%d\t%s", listedSize, messageId);
}

Sjis Line(const Sjis& key, const Sjis& details) {
    return (details.empty() ? key : key + "\t" + details) + "\r\n";
}

}  // namespace

TakenMail::TakenMail(Path file, Sjis mailbox) : m_file(std::move(file)), m_mailbox(std::move(mailbox)) {
    const Result<Sjis> text = ReadText(m_file);
    const std::vector<Sjis> lines = text ? text->Lines() : std::vector<Sjis>();
    // Ids of another mailbox say nothing about this one.
    m_isFileOurs = !lines.empty() && lines.front() == m_mailbox;
    if (!m_isFileOurs) {
        return;
    }
    // A later line of a key tells what was taken under it last.
    for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
        if (!line->empty()) {
            m_keys[line->Before("\t")] = line->Contains("\t") ? line->After("\t") : Sjis();
            ++m_lines;
        }
    }
}

Sjis TakenMail::ByMessageId(const Sjis& messageId, std::uint64_t size) {
    return messageId.empty() ? Sjis() : Format("M %s %d", messageId, size);
}

bool TakenMail::IsSame(const Sjis& uidKey, std::uint64_t listedSize, const Sjis& messageId) const {
    const auto taken = m_keys.find(uidKey);
    return !messageId.empty() && listedSize > 0 && taken != m_keys.end() &&
           taken->second == Details(listedSize, messageId);
}

std::optional<Sjis> TakenMail::TakenUnderAnyId(std::uint64_t listedSize, const Sjis& messageId,
                                               const std::set<Sjis>& accounted) const {
    if (messageId.empty() || listedSize == 0) {
        return std::nullopt;
    }
    const Sjis details = Details(listedSize, messageId);
    const auto taken = std::find_if(m_keys.begin(), m_keys.end(), [&](const auto& entry) {
        return entry.second == details && !accounted.contains(entry.first);
    });
    return taken == m_keys.end() ? std::nullopt : std::optional(taken->first);
}

Status TakenMail::Remember(const Sjis& key, std::uint64_t listedSize, const Sjis& messageId) {
    return Remember({{key, listedSize, messageId}});
}

Status TakenMail::Remember(const std::vector<Remembered>& mails) {
    Sjis lines;
    std::size_t count = 0;
    for (const Remembered& mail : mails) {
        const Sjis details = Details(mail.listedSize, mail.messageId);
        if (mail.key.empty() || (m_keys.contains(mail.key) && m_keys[mail.key] == details)) {
            continue;
        }
        m_keys[mail.key] = details;
        lines += Line(mail.key, details);
        ++count;
    }
    if (count == 0) {
        return {};
    }
    if (!m_isFileOurs) {
        return Save();
    }
    m_lines += count;
    return AppendToFile(m_file, lines);
}

Status TakenMail::KeepOnly(const std::set<Sjis>& present) {
    std::erase_if(m_keys, [&](const auto& entry) { return !present.contains(entry.first); });
    return m_lines == m_keys.size() ? Status() : Save();
}

Status TakenMail::Forget(const std::set<Sjis>& keys) {
    const std::size_t before = m_keys.size();
    std::erase_if(m_keys, [&](const auto& entry) { return keys.contains(entry.first); });
    return m_keys.size() == before ? Status() : Save();
}

Status TakenMail::Save() {
    Sjis text = m_mailbox + "\r\n";
    for (const auto& [key, details] : m_keys) {
        text += Line(key, details);
    }
    const Status saved = ReplaceFile(m_file, text);
    m_isFileOurs = saved.Ok();
    m_lines = m_keys.size();
    return saved;
}

}  // namespace kuralim::gateway
