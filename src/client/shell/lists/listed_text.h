#pragma once

#include "client/shell/link/server_link.h"

// How the lists of posts, mail and database entries word the tags of a header record.
namespace kuralim::client {

/// "2026.04.08" and "2026.04.08 09:30" from a date stamp; empty for an empty one.
Sjis ListedDay(const Sjis& stamp);
Sjis ListedTime(const Sjis& stamp);
/// The lists show the two above without their century.
Sjis WithoutCentury(const Sjis& date);

/// In half-width kana and without blanks, to save room.
Sjis CompactName(const Sjis& name);

/// "東京 さくら小 30105": where a sender at another school sits.
Sjis OtherSchoolPlace(const CTagRecord& header, const Sjis& schoolName);

/// "さくら小" for さくら小学校, and the like for the other kinds of school.
Sjis ShortSchoolName(const Sjis& name);

}  // namespace kuralim::client
