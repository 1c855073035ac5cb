#include "client/boards/addresses/mail_address.h"

#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

/// A display name as a mail header quotes it ("Grade 3, Class 1"), read without its quotes and escapes.
Sjis WithoutQuotes(const Sjis& name) {
    Sjis unquoted;
    bool isQuoted = false;
    bool isEscaped = false;
    for (const std::uint16_t code : name.Codes()) {
        if (isEscaped) {
            unquoted.AppendCode(code);
            isEscaped = false;
        } else if (code == '"') {
            isQuoted = !isQuoted;
        } else if (isQuoted && code == '\\') {
            isEscaped = true;
        } else {
            unquoted.AppendCode(code);
        }
    }
    return unquoted;
}

}  // namespace

NamedAddress SplitAddress(const Sjis& field) {
    if (!field.Contains("<")) {
        return {.address = field};
    }
    return {WithoutQuotes(field.Before("<")), field.After("<").Before(">")};
}

CleanedAddress CleanMailAddress(const Sjis& typed) {
    if (HasWideLetters(typed)) {
        return {typed, false};
    }
    const Sjis text = TrimPeriods(NormalizePeriods(RemoveBlanks(ToSingleByte(typed))));
    return {text, CheckMailAddress(text)};
}

}  // namespace kuralim::client
