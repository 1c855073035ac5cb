#pragma once

#include "formats/tagged_record.h"
#include "gateway/core/mail/incoming_mail.h"
#include "gateway/core/settings/gateway_settings.h"

namespace kuralim::gateway {

struct Verdict {
    enum class Action { Wait, Receive, RefuseUntitled };

    Action action = Action::Wait;
    /// Mail to a teacher leaves no record copy.
    bool toTeacher = false;

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

/// MAIL, else TITL.
Sjis SubjectOf(const TaggedRecord& record);

/// Decides which mail passes without a teacher's look.
class Rules {
public:
    enum class ClassCheck { None, MustExist };

    explicit Rules(const GatewaySettings& settings) : m_settings(settings) {}

    /// For a record of the SEND folder.
    bool IsAutoSend(const TaggedRecord& record) const;
    /// For the record that another school attached.
    Verdict IsAutoReceiveRecord(const TaggedRecord& record) const;
    Verdict IsAutoReceive(const MailHeader& header) const;

    /// The class-number that a text such as "３年２組１５番", "30215" or "先生" begins with; 0 for none.
    int ParseUserId(const Sjis& text, ClassCheck check) const;
    bool IsFromTeacher(const TaggedRecord& record) const;

private:
    bool IsBoardMailingList(const Sjis& field) const;
    bool IsToTeacher(const Sjis& recipient, const Sjis& subject) const;
    bool NamesNobody(const Sjis& recipient, const Sjis& subject) const;

    const GatewaySettings& m_settings;
};

}  // namespace kuralim::gateway
