#pragma once

#include <vector>

#include "base/sjis.h"

namespace kuralim::gateway {

struct Address {
    Sjis name;
    Sjis address;

    /// "name <address>", the name in double quotes where it holds a comma or the like; or the address alone.
    Sjis Line() const;
};

/// Splits "name <address>", "address (name)" or a bare address. Of several angle brackets the last one counts, which
/// also makes it the reader of message ids. Encoded words are not touched.
Address SplitAddress(const Sjis& field);

/// The same for a field of a received mail: encoded words are decoded, control bytes dropped.
Address DecodeAddress(const Sjis& field);

/// The entries of a To or Cc field.
std::vector<Address> DecodeAddressList(const Sjis& field);

/// Whether the address can stand in an SMTP command without changing it.
bool IsSendableAddress(const Sjis& address);

/// [Postman] EtcNameMode: which parts of a pupil's name leave the school.
inline constexpr int kShowFamilyName = 1;
inline constexpr int kShowGivenName = 2;
inline constexpr int kShowWholeName = kShowFamilyName | kShowGivenName;

Sjis SplitFamilyGiven(const Sjis& name, int nameMode);

/// The short form of a school's name: 第一小学校 becomes 第一小.
Sjis SchoolKind(const Sjis& schoolName);

/// The display name of an outgoing mail, ready for its header.
Sjis MakeFromLine(const Sjis& number, const Sjis& name, const Sjis& prefecture, const Sjis& school, int nameMode);

}  // namespace kuralim::gateway
