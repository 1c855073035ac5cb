#include "client/boards/addresses/mail_address.h"

#include "formats/japanese_text.h"

namespace kuralim::client {

NamedAddress SplitAddress(const Sjis& field) {
    if (!field.Contains("<")) {
        return {.address = field};
    }
    return {field.Before("<"), field.After("<").Before(">")};
}

CleanedAddress CleanMailAddress(const Sjis& typed) {
    if (HasWideLetters(typed)) {
        return {typed, false};
    }
    const Sjis text = TrimPeriods(NormalizePeriods(RemoveBlanks(ToSingleByte(typed))));
    return {text, CheckMailAddress(text)};
}

}  // namespace kuralim::client
