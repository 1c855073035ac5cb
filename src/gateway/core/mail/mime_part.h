#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/sjis.h"

namespace kuralim::gateway {

/// A mail or one of its parts: the header fields, and a view of the body. The text must outlive it.
class MimePart {
public:
    explicit MimePart(std::string_view text);
    template <std::size_t N>
    explicit MimePart(const char (&text)[N]) : MimePart(std::string_view(text, N - 1)) {}
    /// A temporary text would be gone before the part is read.
    explicit MimePart(std::string&& text) = delete;

    /// The unfolded values of the fields of that name, in Shift-JIS (read as FromUndeclared). Encoded words are still
    /// encoded.
    std::vector<Sjis> Fields(const Sjis& name) const;
    /// The first of them, or empty.
    Sjis Field(const Sjis& name) const;

    /// In lower case, such as "text/plain"; empty when the part does not say, and "text/plain" when what it says
    /// cannot be parsed (RFC 2045, 5.2).
    Sjis Type() const;
    /// The charset of a text; "us-ascii" when the type cannot be parsed, empty when none is named.
    Sjis Charset() const;
    /// A parameter of a field, with or without quotes in the mail, also where it comes in pieces or percent-encoded
    /// in a charset (RFC 2231); such a form wins over the plain one.
    Sjis Parameter(const Sjis& field, const Sjis& name) const;
    /// The name that the sender gave an attachment. Never use it as a path.
    Sjis FileName() const;

    /// The boundary of a multipart; empty for anything else.
    Sjis MimeBoundary() const;
    std::vector<MimePart> Parts() const;
    /// The body without its transfer encoding.
    std::string Content() const;
    bool IsTransferEncoded() const;

private:
    struct HeaderField {
        Sjis name;
        std::string value;
    };

    std::vector<HeaderField> m_fields;
    std::string_view m_body;
};

}  // namespace kuralim::gateway
