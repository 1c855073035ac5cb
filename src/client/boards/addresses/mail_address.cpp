#include "client/boards/addresses/mail_address.h"

#include "formats/japanese_text.h"
#include "formats/mail_address.h"

namespace kuralim::client {

NamedAddress SplitAddress(const Sjis& field) {
    NamedMailAddress split = SplitMailAddress(field);
    return {std::move(split.name), std::move(split.address)};
}

CleanedAddress CleanMailAddress(const Sjis& typed) {
    if (HasWideLetters(typed)) {
        return {typed, false};
    }
    const Sjis text = TrimPeriods(NormalizePeriods(RemoveBlanks(ToSingleByte(typed))));
    return {text, CheckMailAddress(text)};
}

}  // namespace kuralim::client
