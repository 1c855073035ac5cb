#include <algorithm>
#include <cstdlib>

#include "formats/note/writer.h"
#include "gateway/core/mail/outgoing_mail.h"
#include "gateway/core/mail/text_to_note.h"
#include "gateway/core/spool/received_records.h"

using namespace kuralim;
using namespace kuralim::gateway;

// Whatever a mail holds, it becomes a whole note and a whole record without control bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MimePart mail(AsChars({data, size}));
    const MailHeader header = ParseMailHeader(mail, {});
    const std::optional<AttachedSet> attached = ClassifyMail(mail);
    const std::optional<Redirection> redirection = size % 2 ? std::optional(Redirection{"30101", true}) : std::nullopt;
    const Sjis record = attached ? RecordOfAttachedSet(attached->record, header, redirection, {}).Text()
                                 : RecordOfOrdinaryMail(header, redirection, {}).Text();
    const ByteView bytes = record.View();

    const Result<Bytes> note = EncodeNote(TextToNote(header, WalkMime(mail, "GIF,JPG,PNG")));
    const NoteResult read = ReadNote(NoteReader(NotePayload::FromBytes(*note)));
    if (record.empty() || std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < ' '; }) ||
        read.fault != NoteFault::None || !ComposeForAnybody({.subject = header.subject}, NoteToText(read.note))) {
        std::abort();
    }
    return 0;
}
