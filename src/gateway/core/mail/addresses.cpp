#include "gateway/core/mail/addresses.h"

#include <algorithm>

#include "base/format.h"
#include "formats/japanese_text.h"
#include "formats/mail_address.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/encodings.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kLongestValue = 255;

bool HasNameSpecials(const Sjis& name) {
    const std::vector<std::uint16_t> codes = name.Codes();
    return std::any_of(codes.begin(), codes.end(), [](std::uint16_t code) {
        return code < 0x80 && kNameSpecials.find(static_cast<char>(code)) != std::string_view::npos;
    });
}

/// As a mail header needs it: a name that holds a comma or the like between double quotes, so that it is one name.
Sjis NameText(const Sjis& name) {
    if (!HasNameSpecials(name)) {
        return name;
    }
    Sjis quoted = "\"";
    for (const std::uint16_t code : name.Codes()) {
        if (code == '"' || code == '\\') {
            quoted += '\\';
        }
        quoted.AppendCode(code);
    }
    return quoted + "\"";
}

}  // namespace

Sjis Address::Line() const {
    return name.empty() ? address : Format("%s <%s>", NameText(name), address);
}

Address SplitAddress(const Sjis& field) {
    NamedMailAddress split = SplitMailAddress(field);
    return {std::move(split.name), std::move(split.address)};
}

Address DecodeAddress(const Sjis& field) {
    const Address split = SplitAddress(WithoutControlBytes(DecodeWords(field)));
    return {split.name.Left(kLongestValue), split.address.Left(kLongestValue)};
}

std::vector<Address> DecodeAddressList(const Sjis& field) {
    std::vector<Address> entries;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= field.size(); ++i) {
        quoted = quoted != (field[i] == '"');
        if (i == field.size() || (!quoted && (field[i] == ',' || field[i] == ';'))) {
            if (Address entry = DecodeAddress(field.Mid(start, i - start)); !entry.address.empty()) {
                entries.push_back(std::move(entry));
            }
            start = i + 1;
        }
    }
    return entries;
}

bool IsSendableAddress(const Sjis& address) {
    return !address.empty() && address.FindAnyOf(" <>") == Sjis::npos && WithoutControlBytes(address) == address;
}

Sjis SplitFamilyGiven(const Sjis& name, int nameMode) {
    const Sjis spaced = name.Replaced("　", " ");
    switch (nameMode) {
    case 0: return {};
    case kShowFamilyName: return spaced.Before(" ");
    case kShowGivenName: return RemoveBlanks(spaced.After(" "));
    default: return RemoveBlanks(spaced);
    }
}

Sjis SchoolKind(const Sjis& schoolName) {
    constexpr std::size_t kCharacterSize = 2;
    const std::size_t kind = std::min({schoolName.Find("小学"), schoolName.Find("中学"), schoolName.Find("高等学校"),
                                       schoolName.Find("高校"), schoolName.Find("大学")});
    return kind == Sjis::npos ? schoolName : schoolName.Left(kind + kCharacterSize);
}

Sjis MakeFromLine(const Sjis& number, const Sjis& name, const Sjis& prefecture, const Sjis& school, int nameMode) {
    return EncodeNameB(WithoutControlBytes(
        Format("%s %s %s %s", number, SplitFamilyGiven(name, nameMode), prefecture, SchoolKind(school))));
}

}  // namespace kuralim::gateway
