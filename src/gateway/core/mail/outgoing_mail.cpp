#include "gateway/core/mail/outgoing_mail.h"

#include <algorithm>
#include <utility>

#include "base/format.h"
#include "formats/base64.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/dates.h"
#include "gateway/core/mail/encodings.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kBase64LineSize = 72;
constexpr std::size_t kLongestWholeLine = 80;
constexpr std::size_t kPieceSize = 64;

class Composer {
public:
    /// `isUtf8` for a text that ISO-2022-JP cannot carry.
    Composer(const Envelope& envelope, bool multipart, bool isUtf8 = false)
        : m_boundary(multipart ? "Kuralim_" + WithoutControlBytes(envelope.stem) : Sjis()), m_isUtf8(isUtf8) {
        IdField("Message-Id", envelope.messageId);
        Field("From", envelope.from);
        Field("Date", RfcDate(envelope.date));
        Field("To", envelope.to);
        Field("Subject", EncodeWordB(WithoutControlBytes(envelope.subject)));
        // Without a charset, a reader that follows MIME takes a plain text for US-ASCII and shows its escapes.
        Line("MIME-Version: 1.0");
        if (multipart) {
            Line(Format("Content-Type: multipart/mixed; Boundary=\"%s\"", m_boundary));
        } else {
            TextType("ISO-2022-JP");
        }
        IdField("In-Reply-To", envelope.inReplyTo);
        Line(kMailerLine);
        Line("");
        if (multipart) {
            Line("This is multi-part message in MIME format");
            Line("");
            Line("--" + m_boundary);
            TextType();
            Line("");
        }
    }

    void Text(const Sjis& line) {
        if (line.size() <= kLongestWholeLine) {
            return JisLine(line);
        }
        for (std::size_t start = 0, end = 0; start < line.size(); start = end) {
            while (end < line.size() && end - start < kPieceSize) {
                end += line.CharSizeAt(end);
            }
            JisLine(line.Mid(start, end - start));
        }
    }

    /// `gap` stands before the two name parameters.
    void Attach(const Sjis& name, ByteView content, const Sjis& gap) {
        FinishText();
        Line("--" + m_boundary);
        Line(Format("Content-Type: application/octet-stream;%sname=\"%s\"", gap, name));
        Line("Content-Transfer-Encoding: base64");
        Line(Format("Content-Disposition: attachment;%sfilename=\"%s\"", gap, name));
        Line("");
        Base64Lines(AsChars(content));
        // Other schools' gateways look for the next delimiter only after an empty line.
        Line("");
    }

    OutgoingMail Finish() {
        FinishText();
        if (!m_boundary.empty()) {
            Line("--" + m_boundary + "--");
        }
        return std::move(m_mail);
    }

private:
    void Line(const Sjis& line) { m_mail.pieces.push_back({(line[0] == '.' ? "." : "") + line.Raw() + "\r\n"}); }
    void Field(const Sjis& name, const Sjis& value) { Line(name + ": " + WithoutControlBytes(value)); }

    void IdField(const Sjis& name, const Sjis& id) {
        if (!id.empty()) {
            Field(name, "<" + id + ">");
        }
    }

    void TextType(const Sjis& jisName = "iso-2022-jp") {
        Line(Format("Content-Type: text/plain; charset=%s", m_isUtf8 ? Sjis("UTF-8") : jisName));
        Line(Format("Content-Transfer-Encoding: %s", m_isUtf8 ? Sjis("base64") : Sjis("7bit")));
    }

    void Base64Lines(std::string_view content) {
        const std::string encoded = EncodeBase64(content);
        std::string& lines = m_mail.pieces.emplace_back(OutgoingMail::Piece{.isBase64 = true}).lines;
        for (std::size_t start = 0; start < encoded.size(); start += kBase64LineSize) {
            lines.append(encoded, start, kBase64LineSize).append("\r\n");
        }
    }

    void FinishText() {
        if (m_isUtf8 && !std::exchange(m_isTextFinished, true)) {
            Base64Lines(m_utf8Text);
        }
    }

    void JisLine(const Sjis& line) {
        if (m_isUtf8) {
            m_utf8Text += SjisToUtf8(line) + "\r\n";
            return;
        }
        // The boundary is easy to guess, and text must not be able to open a part of its own.
        const bool looksLikeDelimiter = !m_boundary.empty() && line.StartsWith("--" + m_boundary);
        Line(Sjis::FromBytes(SjisToJis(looksLikeDelimiter ? " " + line : line)));
    }

    Sjis m_boundary;
    OutgoingMail m_mail;
    bool m_isUtf8 = false;
    bool m_isTextFinished = false;
    std::string m_utf8Text;
};

}  // namespace

OutgoingMail ComposeForSchool(const Envelope& envelope, ByteView record, ByteView note) {
    Composer composer(envelope, true);
    composer.Attach(envelope.stem + ".HDR", record, " ");
    composer.Attach(envelope.stem + ".NTD", note, " ");
    return composer.Finish();
}

Result<OutgoingMail> ComposeForAnybody(const Envelope& envelope, const PlainNote& note) {
    const bool fitsJis =
        std::all_of(note.lines.begin(), note.lines.end(), [](const Sjis& line) { return FitsJis(line); });
    Composer composer(envelope, !note.files.empty(), !fitsJis);
    for (const Sjis& line : note.lines) {
        composer.Text(line);
    }
    for (const PlainNote::File& file : note.files) {
        const Result<Bytes> content = file.content.Read();
        if (!content) {
            return content.Error();
        }
        composer.Attach(file.name, *content, "\r\n\t");
    }
    return composer.Finish();
}

OutgoingMail ComposeSystemInfo(const Envelope& envelope, ByteView record, const Sjis& webAddress) {
    Composer composer(envelope, true, !FitsJis(webAddress));
    composer.Text("「システム管理情報」についての説明とお願い");
    composer.Text(webAddress);
    composer.Attach(envelope.stem + ".HDR", record, " ");
    return composer.Finish();
}

}  // namespace kuralim::gateway
