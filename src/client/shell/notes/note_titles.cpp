#include "client/shell/notes/note_titles.h"

#include <algorithm>

#include "base/file.h"
#include "base/format.h"
#include "client/shell/helpers/note_files.h"
#include "formats/japanese_text.h"
#include "formats/note/reader.h"

namespace kuralim::client {
namespace {

/// Leaves room for a one-digit number in brackets.
constexpr std::size_t kNumberedTitleBytes = 35;

/// Only numbers made of the digits 1 to 8 count as earlier numbering.
Sjis WithoutNumber(const Sjis& title) {
    const std::size_t open = title.FindLast('(');
    if (open == Sjis::npos || !title.EndsWith(")")) {
        return title;
    }
    const Sjis number = title.Mid(open + 1, title.size() - open - 2);
    return number.IsDigits() && number.FindAnyOf("09") == Sjis::npos ? title.Mid(0, open) : title;
}

Sjis Numbered(const Sjis& title, std::size_t number) {
    const std::size_t furtherDigits = std::to_string(number).size() - 1;
    const Sjis fitted = FitText(title, kNumberedTitleBytes - furtherDigits, CutMark::None);
    return number == 0 ? fitted : Format("%s(%d)", fitted, number);
}

}  // namespace

Sjis MarkCopyTitle(const Sjis& title) {
    const Sjis mark = "(ｺﾋﾟｰ)";
    return title.Contains(mark) ? title : FitText(title, kMaxTitleBytes - mark.size(), CutMark::None) + mark;
}

Sjis MakeUniqueTitle(const Sjis& title, const std::vector<Sjis>& taken, CopyTarget target) {
    const auto clashes = [&](const Sjis& candidate) {
        return std::ranges::any_of(taken, [&](const Sjis& other) { return other.StartsWith(candidate); });
    };
    if (!clashes(title)) {
        return FitText(title, target == CopyTarget::Floppy ? kMaxTitleBytes : kNumberedTitleBytes, CutMark::None);
    }
    const Sjis stem = WithoutNumber(title);
    std::size_t number = 0;
    while (number <= taken.size() && clashes(Numbered(stem, number))) {
        ++number;
    }
    return Numbered(stem, number);
}

Status RetitleNote(const Path& note, const Retitle& retitle) {
    const NoteReader reader(note);
    if (!reader.IsOpen()) {
        return Status::Damaged();
    }
    NoteHeader header = reader.Header();
    header.Set(NoteField::Title, retitle(header.Title().Left(kMaxTitleBytes)));
    Result<File> file = File::Open(note, File::Mode::Update);
    return file ? file->WriteAt(reader.Prefix().size(), header.View()) : file.Error();
}

}  // namespace kuralim::client
