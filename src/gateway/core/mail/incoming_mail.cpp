#include "gateway/core/mail/incoming_mail.h"

#include <algorithm>
#include <cctype>

#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/dates.h"
#include "gateway/core/mail/encodings.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kLongestSubject = 255;
constexpr std::size_t kMostRecipients = 9;
constexpr std::size_t kExtensionSize = 3;
constexpr int kDeepestNesting = 8;

Sjis FirstAddress(const MimePart& mail, std::initializer_list<Sjis> fields) {
    for (const Sjis& field : fields) {
        if (Sjis address = DecodeAddress(mail.Field(field)).address; !address.empty()) {
            return address;
        }
    }
    return {};
}

void AddRecipients(std::vector<Address>& recipients, const MimePart& mail, const Sjis& field) {
    for (const Sjis& value : mail.Fields(field)) {
        for (Address& entry : DecodeAddressList(value)) {
            if (recipients.size() < kMostRecipients) {
                recipients.push_back(std::move(entry));
            }
        }
    }
}

LocalTime DateOf(const MimePart& mail, const LocalTime& now) {
    if (const std::vector<Sjis> dates = mail.Fields("Date"); !dates.empty()) {
        return ParseRfcDate(dates.back());
    }
    const Sjis received = mail.Field("Received");
    return received.Contains(";") ? ParseRfcDate(received.Mid(received.FindLast(';') + 1)) : now;
}

/// Empty when the name has no extension that a note can hold.
Sjis StoredExtension(const Sjis& fileName) {
    const Sjis given = fileName.Mid(fileName.FindLast('.')).Mid(1).Upper();
    const Sjis extension = given == "JPEG" ? "JPG" : given == "MPEG" ? "MPG" : given.Mid(0, kExtensionSize);
    const ByteView bytes = extension.View();
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](int b) { return b < 0x80 && std::isalnum(b); });
    return plain && extension.size() == kExtensionSize ? extension : Sjis();
}

void AddText(MailBody& body, const MimePart& part) {
    const Sjis text = FromCharset(part.Content(), part.Charset());
    for (const Sjis& line : text.Lines()) {
        // Old Macintosh mail ends its lines in CR alone.
        for (const Sjis& piece : line.empty() ? std::vector<Sjis>(1) : line.Split('\r')) {
            body.text += WithoutControlBytes(piece, "\t") + "\r\n";
        }
    }
}

void AddAttachment(MailBody& body, const MimePart& part, const Sjis& extension) {
    const std::string content = part.Content();
    // What came without an encoding is text.
    body.attachments.push_back({extension, ToBytes(part.IsTransferEncoded() ? content : JisToSjis(content).Raw())});
}

void AddPart(MailBody& body, const MimePart& part, const Sjis& acceptedExtensions, int depth) {
    const Sjis type = part.Type();
    const Sjis fileName = part.FileName();
    const bool isText = type.empty() || type.StartsWith("text/") || type.StartsWith("multipart/");
    if (!part.MimeBoundary().empty()) {
        for (const MimePart& inner : depth < kDeepestNesting ? part.Parts() : std::vector<MimePart>()) {
            AddPart(body, inner, acceptedExtensions, depth + 1);
        }
    } else if (depth > 0 && type == "text/html") {
        return;
    } else if (type.StartsWith("message/")) {
        // A forwarded mail becomes a text of its own, held to CP932 as the body is.
        const Sjis text = WithoutControlBytes(FromUndeclared(part.Content()), "\t\r\n");
        body.attachments.push_back({"TXT", ToBytes(text.Raw())});
    } else if (isText && (depth == 0 || fileName.empty())) {
        AddText(body, part);
    } else if (const Sjis extension = StoredExtension(fileName);
               !extension.empty() && acceptedExtensions.Contains(extension)) {
        AddAttachment(body, part, extension);
    }
}

}  // namespace

MailHeader ParseMailHeader(const MimePart& mail, const LocalTime& now) {
    MailHeader header{.from = DecodeAddress(mail.Field("From")),
                      .returnPath = FirstAddress(mail, {"Return-Path", "Sender"}),
                      .subject = WithoutControlBytes(DecodeWords(mail.Field("Subject"))).Left(kLongestSubject),
                      .replyTo = FirstAddress(mail, {"Reply-To"}),
                      .inReplyTo = FirstAddress(mail, {"In-Reply-To", "References"}),
                      .messageId = FirstAddress(mail, {"Message-Id"}),
                      .date = DateOf(mail, now)};
    AddRecipients(header.recipients, mail, "To");
    if (!header.recipients.empty()) {
        header.firstRecipient = header.recipients.front();
    }
    AddRecipients(header.recipients, mail, "Cc");
    return header;
}

MailBody WalkMime(const MimePart& mail, const Sjis& acceptedExtensions) {
    MailBody body;
    AddPart(body, mail, acceptedExtensions, 0);
    return body;
}

std::optional<AttachedSet> ClassifyMail(const MimePart& mail) {
    if (mail.Type() != "multipart/mixed" || mail.MimeBoundary().empty()) {
        return std::nullopt;
    }
    std::optional<Sjis> record;
    std::optional<Bytes> note;
    for (const MimePart& part : mail.Parts()) {
        const Sjis name = part.Parameter("Content-Type", "name");
        if (name.EndsWithNoCase(".HDR")) {
            record = Sjis::FromBytes(part.Content());
        } else if (name.EndsWithNoCase(".NTD")) {
            note = ToBytes(part.Content());
        }
    }
    // Other programs call their files .HDR too.
    if (!record || !(record->empty() || record->StartsWith("HEAD"))) {
        return std::nullopt;
    }
    return AttachedSet{std::move(*record), std::move(note)};
}

}  // namespace kuralim::gateway
