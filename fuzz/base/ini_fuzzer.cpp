#include <cstdlib>

#include "base/ini_text.h"

using namespace kuralim;

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

// Any bytes come back unchanged, and no name or value that is set can reach another entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Sjis text = Sjis::FromBytes(ByteView(data, size));
    const IniText before = IniText::Parse(text);
    Require(before.Text() == text);

    const Sjis section = text.Mid(1, 2);
    const Sjis key = text.Mid(5, 2);
    IniText changed = before;
    const bool accepted = changed.Set(section, key, text.Mid(size / 2));
    const IniText after = IniText::Parse(changed.Text());
    Require(after.Find(section, key) == changed.Find(section, key));
    Require(accepted || changed.Text() == text);
    for (const Sjis& name : after.Sections()) {
        for (const IniText::Entry& entry : after.Entries(name)) {
            const bool isTheOneSet = name.EqualsNoCase(section.Trimmed()) && entry.key.EqualsNoCase(key.Trimmed());
            Require(isTheOneSet || before.Find(name, entry.key) == entry.value);
        }
    }
    changed.Remove(section, key);
    Require(!IniText::Parse(changed.Text()).Find(section, key));
    return 0;
}
