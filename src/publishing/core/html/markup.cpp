#include "publishing/core/html/markup.h"

#include "base/format.h"

namespace kuralim::publishing {
namespace {

constexpr std::uint16_t kFirstPrintable = 0x20;
constexpr std::uint16_t kFirstNonAscii = 0x80;

/// Only ASCII characters reach `escapeAscii`, never a trail byte. Damaged characters are replaced, because a browser
/// would pair their bytes differently and could so lose the quote behind them or find a backslash in them.
template <class Escape>
Sjis EscapeCharacters(const Sjis& text, Escape escapeAscii) {
    Sjis escaped;
    for (const std::uint16_t code : text.Codes()) {
        if (code < kFirstNonAscii) {
            escaped += escapeAscii(code < kFirstPrintable ? ' ' : static_cast<char>(code));
        } else if (const Sjis character = Sjis().AppendCode(code); character.Utf16() == u"・") {
            escaped += "・";
        } else {
            escaped += character;
        }
    }
    return escaped;
}

Sjis ListRules() {
    return "A { text-decoration:none }\n.gray\t{background-color:#c0c0c0}\n.px\t{font-size:16px;}\n";
}

}  // namespace

Sjis EscapeHtml(const Sjis& text) {
    return EscapeCharacters(text, [](char character) -> Sjis {
        switch (character) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&#39;";
        default: return Sjis::Repeat(character, 1);
        }
    });
}

Sjis EscapeScript(const Sjis& text) {
    return EscapeCharacters(text, [](char character) {
        const bool special = std::string_view("&<>\"'\\").find(character) != std::string_view::npos;
        return special ? Format("\\x%02x", character) : Sjis::Repeat(character, 1);
    });
}

bool IsWebAddress(const Sjis& address) {
    return address.StartsWithNoCase("http://") || address.StartsWithNoCase("https://") ||
           address.StartsWithNoCase("ftp://");
}

Sjis ExitAddress(const Sjis& endAddress, const Sjis& toRoot) {
    return EscapeHtml(IsWebAddress(endAddress) ? endAddress : toRoot + endAddress);
}

Sjis HtmlColour(std::uint32_t rgb) {
    return Format("#%06x", rgb);
}

Sjis RobotsLine(bool excludeRobots) {
    return excludeRobots ? Sjis("<META NAME=\"robots\" content=\"noindex,nofollow\">\n") : Sjis();
}

Sjis OpenHead(bool excludeRobots) {
    return Sjis("<HTML>\n<HEAD>\n") + kCharsetLine + RobotsLine(excludeRobots);
}

Sjis ScriptElement(const Sjis& code) {
    return Format("<script type=\"text/javascript\">\n%s</script>", code);
}

Sjis WriteListStyleHead() {
    return Format("<STYLE TYPE=\"TEXT/CSS\">\n%s</STYLE>\n", ListRules());
}

Sjis WriteIndexStyleHead() {
    return Format("<STYLE TYPE=\"TEXT/CSS\">\n%s%s</STYLE>\n", DatabaseButtonRules(), ListRules());
}

Sjis DatabaseButtonRules() {
    return R"(body { margin-left: 1em; margin-right: 1em; color: black; background-color: #FFFFFF; }
h2 { font: bold 2em 'Comic Sans MS'; }
td { padding-right: 0em; }
#links1 a { display: block; width: 6em; border: 1px outset #808080; background-color: #c0c0c0;
  margin-top: 0.0em; margin-bottom: 0.0em; padding: 0em; font: bold 1em Verdana; text-decoration: none; }
#links1 a:hover { border-style: inset; background-color: #c0c0c0; }
em { color: black; font-style: normal; }
)";
}

}  // namespace kuralim::publishing
