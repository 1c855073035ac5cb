#include <cstdlib>

#include "formats/tagged_record.h"

using namespace kuralim;

// Whatever a parse takes must survive being built and parsed again, and a zero byte inside a value loses no tag.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TaggedRecord record = TaggedRecord::From(Sjis::FromBytes(ByteView(data, size)));
    const std::optional<Sjis> text = record.Build();
    if (!text || TaggedRecord::From(*text) != record || record.Build(text->size() - 1)) {
        std::abort();
    }
    TaggedRecord withZeros;
    for (const auto& [tag, value] : record) {
        const std::size_t at = value.empty() ? 0 : size % value.size();
        withZeros.Set(tag,
                      value.size() < TaggedRecord::kMaxValueSize ? value.Mid(0, at) + '\0' + value.Mid(at) : value);
    }
    if (TaggedRecord::From(*withZeros.Build()) != withZeros) {
        std::abort();
    }
    return 0;
}
