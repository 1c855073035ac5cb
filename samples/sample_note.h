#pragma once

#include "samples/school_layout.h"
#include "server/core/server.h"

namespace kuralim::samples {

/// The file of a one-page note with a heading and some text.
Result<Bytes> SampleNote(const server::Server& server, const SchoolMember& author, const Sjis& title, const Sjis& text);

/// The tags that the server gives everything a member sends.
TaggedRecord SampleRecord(const server::Server& server, const SchoolMember& author, const Sjis& title);

}  // namespace kuralim::samples
