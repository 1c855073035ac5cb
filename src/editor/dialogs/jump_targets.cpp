#include "editor/dialogs/jump_targets.h"

#include <algorithm>

#include "base/format.h"
#include "editor/dialogs/page_step_field.h"

namespace kuralim::editor {
namespace {

constexpr char kInformationPrefix[] = "NOTE:C";
constexpr std::size_t kPrefixLength = sizeof kInformationPrefix - 1;
constexpr int kFirstPartLimit = 10000;
constexpr int kSecondPartLimit = 1000;
constexpr std::size_t kLongestAddress = 255;

}  // namespace

bool IsInformationTarget(const Sjis& target) {
    return target.StartsWithNoCase(kInformationPrefix);
}

std::optional<Sjis> MakeInformationTarget(const Sjis& typedNumber, int page) {
    const Sjis number = NormalizeNumberInput(typedNumber, false).Trimmed();
    const Sjis first = number.Before(".");
    const Sjis second = number.After(".");
    if (!first.IsDigits() || (!second.empty() && !second.IsDigits()) || first.ToInt() >= kFirstPartLimit ||
        second.ToInt() >= kSecondPartLimit) {
        return std::nullopt;
    }
    const Sjis target = Format("NOTE:C%04u%03u.*", first.ToInt(), second.ToInt());
    return page > 1 ? Format("%s -J%u", target, page - 1) : target;
}

InformationPlace ReadInformationTarget(const Sjis& target) {
    const int pageIndex = std::clamp(target.Upper().After(" -J").ToInt(), 0, 98);
    return {Format("%d.%d", target.Mid(kPrefixLength, 4).ToInt(), target.Mid(kPrefixLength + 4, 3).ToInt()),
            pageIndex + 1};
}

std::optional<MessageId> CheckWebAddress(const Sjis& address) {
    if (!IsWebTarget(address)) {
        return MessageId::BadWebAddress;
    }
    return address.After("//").empty() ? std::optional(MessageId::EnterWebAddress) : std::nullopt;
}

Sjis LeadingWebAddress(const Sjis& text) {
    if (!text.StartsWithNoCase("http://")) {
        return {};
    }
    std::size_t length = 0;
    while (length < kLongestAddress && text[length] >= '!' && text[length] <= '~') {
        ++length;
    }
    return text.Mid(0, length);
}

}  // namespace kuralim::editor
