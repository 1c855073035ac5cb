#pragma once

#include "formats/wording.h"
#include "paint/paint_host.h"

namespace kuralim::client {

/// The texts of the paint and folder dialogs as the client words them. Unlike the editor's, most are the same for
/// every school.
class ClientWording : public Wording {
public:
    /// The organiser has words of its own for trouble with my folder.
    enum class Use { Board, Organizer };

    ClientWording(int school, Use use) : m_school(school), m_use(use) {}

    WordingLevel Level() const override;
    Sjis Text(MessageId id) const override;
    Sjis Caption() const override { return UsesKanji() ? Sjis("確認") : Sjis("確認(かくにん)"); }

    Sjis FaultText(paint::OptionFault fault) const;

private:
    bool UsesKanji() const { return Level() == WordingLevel::Adult; }

    int m_school;
    Use m_use;
};

}  // namespace kuralim::client
