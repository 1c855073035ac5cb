#pragma once

#include <QLineEdit>
#include <cstddef>
#include <limits>

#include "base/sjis.h"

namespace kuralim::desktop {

inline constexpr std::size_t kNoByteLimit = std::numeric_limits<std::size_t>::max();

/// `text` without the characters that CP932 cannot hold, cut between characters to `maxBytes` of CP932.
QString StorableText(const QString& text, std::size_t maxBytes = kNoByteLimit);

/// A one-line field that takes only what can be stored: it drops other characters, however they arrive, and counts
/// CP932 bytes. `setMaxLength` adds a limit in characters.
class EntryField : public QLineEdit {
public:
    /// `label` is the accessible name.
    explicit EntryField(const QString& label, std::size_t maxBytes = kNoByteLimit, QWidget* parent = nullptr);

    void SetValue(const Sjis& value);
    /// While the text is as `SetValue` left it, the very bytes that were set.
    Sjis Value() const;

private:
    Sjis m_original;
};

}  // namespace kuralim::desktop
