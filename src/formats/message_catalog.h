#pragma once

#include "formats/wording.h"

namespace kuralim {

/// Every message of the editor at the three wording levels.
class CMessageCatalog : public Wording {
public:
    CMessageCatalog() = default;
    explicit CMessageCatalog(WordingLevel level) : m_level(level) {}

    /// Takes 0, 1 or 2; any other value leaves the level as it is.
    void SetLevel(int level);
    /// Empty for an id that the catalogue lacks.
    Sjis GetText(MessageId id) const;

    WordingLevel Level() const override { return m_level; }
    Sjis Text(MessageId id) const override { return GetText(id); }
    Sjis Caption() const override;

private:
    WordingLevel m_level = WordingLevel::Elementary;
};

}  // namespace kuralim
