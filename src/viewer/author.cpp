#include "viewer/author.h"

#include "base/format.h"

namespace kuralim::viewer {

Sjis ClassText(const NoteHeader& header) {
    const int number = header.Get(NoteField::ClassId).ToInt();
    const int seat = number % 100;
    Sjis className = header.Get(NoteField::ClassName);
    // A note made from Internet mail has only a filler there.
    if (header.IsFromOutside()) {
        return {};
    }
    if (seat == 0) {
        return className;
    }
    return className.empty() ? Format("%ld年 %ld組 %ld番", number / 10000, number % 10000 / 100, seat)
                             : Format("%s %ld番", className, seat);
}

}  // namespace kuralim::viewer
