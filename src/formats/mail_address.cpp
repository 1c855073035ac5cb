#include "formats/mail_address.h"

#include "formats/japanese_text.h"

namespace kuralim {
namespace {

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
    return unquoted;
}

}  // namespace

NamedMailAddress SplitMailAddress(const Sjis& field) {
    // An unfolded header puts the tab of its next line before the entry that begins there.
    const Sjis text = field.TrimmedLeft(" \t");
    if (const std::size_t angle = text.Find('<'); angle != Sjis::npos) {
        // Every "<" begins the address anew; what follows its ">", such as a comment, would spoil it.
        const Sjis address = text.Mid(text.FindLast('<') + 1).Before(">").Replaced(" ", "");
        return {TrimBlanks(WithoutQuotes(text.Left(angle))), TrimBlanks(address)};
    }
    if (const std::size_t parenthesis = text.Find('('); parenthesis != Sjis::npos) {
        const Sjis name = text.Mid(text.FindLast('(') + 1).Replaced(")", "");
        return {TrimBlanks(name), TrimBlanks(WithoutQuotes(text.Left(parenthesis)))};
    }
    return {{}, TrimBlanks(text)};
}

}  // namespace kuralim
