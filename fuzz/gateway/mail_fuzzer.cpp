#include <algorithm>
#include <cstdlib>

#include "base/cp932.h"
#include "formats/note/writer.h"
#include "gateway/core/mail/outgoing_mail.h"
#include "gateway/core/mail/text_to_note.h"
#include "gateway/core/spool/received_records.h"

using namespace kuralim;
using namespace kuralim::gateway;

namespace {

bool IsCp932(const Sjis& text) {
    const std::vector<std::uint16_t> codes = text.Codes();
    return std::all_of(codes.begin(), codes.end(), [](std::uint16_t code) { return Cp932ToUnicode(code) != 0; });
}

}  // namespace

// Whatever a mail holds, it becomes a whole note and a whole record in CP932 without control bytes; a forwarded mail
// kept as a text is CP932 too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MimePart mail(AsChars({data, size}));
    const MailHeader header = ParseMailHeader(mail, {});
    const std::optional<AttachedSet> attached = ClassifyMail(mail);
    const std::optional<Redirection> redirection = size % 2 ? std::optional(Redirection{"30101", true}) : std::nullopt;
    const Sjis record = attached ? RecordOfAttachedSet(attached->record, header, redirection, {}).Text()
                                 : RecordOfOrdinaryMail(header, redirection, {}).Text();
    const ByteView bytes = record.View();

    const MailBody body = WalkMime(mail, "GIF,JPG,PNG");
    const bool textsAreCp932 = std::all_of(
        body.attachments.begin(), body.attachments.end(),
        [](const Attachment& kept) { return kept.extension != "TXT" || IsCp932(Sjis::FromBytes(kept.content)); });
    const Result<Bytes> note = EncodeNote(TextToNote(header, body));
    const NoteResult read = ReadNote(NoteReader(NotePayload::FromBytes(*note)));
    if (record.empty() || std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < ' '; }) ||
        !IsCp932(record) || !IsCp932(body.text) || !textsAreCp932 || read.fault != NoteFault::None ||
        !ComposeForAnybody({.subject = header.subject}, NoteToText(read.note))) {
        std::abort();
    }
    return 0;
}
