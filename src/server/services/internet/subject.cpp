#include "server/services/internet/subject.h"

#include "server/core/pattern.h"

namespace kuralim::server {
namespace {

std::string tag_pattern(const Sjis& rule) {
    if (rule.EqualsNoCase("default")) {
        return "\\[[A-Za-z0-9\\- ]*\\] *";
    }
    // By characters: the trail byte of 表 is a backslash that must not be escaped.
    Sjis text;
    for (const std::uint16_t code : rule.Codes()) {
        if (code == '*') {
            text += ".+";
            continue;
        }
        if (code <= 0x7F && std::string_view(".^$[]+?\\").find(static_cast<char>(code)) != std::string_view::npos) {
            text += '\\';
        }
        text.AppendCode(code);
    }
    return text.Raw() + " *";
}

}  // namespace

Sjis without_list_tag(const Sjis& subject, const Sjis& rule) {
    constexpr std::size_t kMaxSubject = 255;
    if (rule.empty()) {
        return subject;
    }
    const std::string tag = tag_pattern(rule);
    const std::string searched = subject.Left(kMaxSubject).Raw();
    const bool isReply = pattern("^[Rr][Ee]: *" + tag).match(searched).has_value();
    const std::optional<pattern::Match> found = pattern(isReply ? tag : "^" + tag).match(searched);
    if (!found || found->length == 0 || (isReply && found->offset == 0)) {
        return subject;
    }
    return subject.Mid(0, found->offset) + subject.Mid(found->offset + found->length).TrimmedLeft(" ");
}

Sjis header_clean_value(const Sjis& value) {
    constexpr std::size_t kMaxSize = 128;
    std::string bytes = value.Raw();
    std::erase_if(bytes, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    const Sjis clean = Sjis::FromBytes(bytes);
    return clean.size() < kMaxSize ? clean : clean.Left(kMaxSize) + ' ';
}

}  // namespace kuralim::server
