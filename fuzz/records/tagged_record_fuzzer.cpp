#include <cstdlib>

#include "formats/tagged_record.h"

using namespace kuralim;

// Whatever a parse takes must survive being built and parsed again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TaggedRecord record = TaggedRecord::From(Sjis::FromBytes(ByteView(data, size)));
    const std::optional<Sjis> text = record.Build();
    if (!text || TaggedRecord::From(*text) != record || record.Build(text->size() - 1)) {
        std::abort();
    }
    return 0;
}
