#include "formats/mail_address.h"

#include "formats/japanese_text.h"

namespace kuralim {
namespace {

Sjis Tidied(const Sjis& text) {
    return TrimBlanks(text.TrimmedLeft(" \t"));
}

/// Without the quotes of quoted strings and the backslashes that escape within them, and without single quotes.
Sjis WithoutQuotes(const Sjis& text) {
    Sjis unquoted;
    bool isQuoted = false;
    bool isEscaped = false;
    for (const std::uint16_t code : text.Codes()) {
        if (isEscaped) {
            unquoted.AppendCode(code);
            isEscaped = false;
        } else if (code == '"') {
            isQuoted = !isQuoted;
        } else if (isQuoted && code == '\\') {
            isEscaped = true;
        } else if (code != '\'') {
            unquoted.AppendCode(code);
        }
    }
    return Tidied(unquoted);
}

}  // namespace

NamedMailAddress SplitMailAddress(const Sjis& field) {
    if (const std::size_t angle = field.FindLast('<'); angle != Sjis::npos) {
        return {WithoutQuotes(field.Left(angle)), field.Mid(angle + 1).Before(">").Replaced(" ", "")};
    }
    if (const std::size_t parenthesis = field.FindLast('('); parenthesis != Sjis::npos) {
        return {Tidied(field.Mid(parenthesis + 1).Replaced(")", "")), WithoutQuotes(field.Before("("))};
    }
    return {{}, Tidied(field)};
}

}  // namespace kuralim
