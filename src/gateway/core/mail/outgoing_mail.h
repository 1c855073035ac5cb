#pragma once

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "gateway/core/mail/note_to_text.h"

namespace kuralim::gateway {

inline constexpr char kMailerLine[] = "X-Mailer: Kuralim PostRelayer POSTMAN.EXE Version 6.5 (2005/11/17)";

/// A mail as it follows DATA, without the final dot. Each piece is whole lines, with leading dots doubled.
struct OutgoingMail {
    struct Piece {
        std::string lines;
        bool isBase64 = false;  ///< Too long and too dull for the log.
    };
    std::vector<Piece> pieces;
};

/// The values of a mail's header. Control bytes in them are dropped.
struct Envelope {
    Sjis stem;  ///< The spool set's name, from which the boundary and the attachments' names are made.
    Sjis messageId;
    Sjis from;
    LocalTime date;
    Sjis to;
    Sjis subject;
    Sjis inReplyTo;
};

/// For another school that runs Kuralim: the spool files themselves.
OutgoingMail ComposeForSchool(const Envelope& envelope, ByteView record, ByteView note);

/// For everybody else: the note's text, with its pictures and sounds attached. Fails when one cannot be read.
Result<OutgoingMail> ComposeForAnybody(const Envelope& envelope, const PlainNote& note);

/// A record without a note, and a word of explanation for a person who gets it by mistake.
OutgoingMail ComposeSystemInfo(const Envelope& envelope, ByteView record, const Sjis& webAddress);

}  // namespace kuralim::gateway
