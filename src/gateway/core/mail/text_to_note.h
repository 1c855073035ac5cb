#pragma once

#include "formats/note/note.h"
#include "gateway/core/mail/incoming_mail.h"

namespace kuralim::gateway {

/// Lays a mail's text out on up to 99 pages, with a jump button for each web address. The attachments follow the text
/// on the last page.
Note TextToNote(const MailHeader& header, MailBody body);

}  // namespace kuralim::gateway
