#include "roster/core/editing/exchange.h"

#include <algorithm>
#include <set>

#include "base/format.h"
#include "formats/japanese_text.h"
#include "roster/core/editing/names.h"

namespace kuralim::roster {
namespace {

constexpr int kNoField = -1;
/// The class and the seat stand together in the last field, as "class:seat".
constexpr int kInLastField = -2;

struct CsvLayout {
    Sjis header;
    bool allowsMoreFields;
    int classField;
    int seatField;
    int nameField;
    int requiredField;
};

const std::vector<CsvLayout>& CsvLayouts() {
    static const std::vector<CsvLayout> layouts = {
        {"番号,名前,ログイン名,管理番号", false, kInLastField, kInLastField, 1, 3},
        {"グループ,番号,名前,ログイン名,管理番号", false, 0, 1, 2, 0},
        {"種類,クラス,番号,名前,ログイン名,管理番号", true, 1, 2, 3, 1},
        {"種類,グループ,番号,名前,ログイン名,管理番号", true, 1, 2, 3, 1},
        {"番号,名前,管理番号,クラス", true, kNoField, 0, 1, 2}};
    return layouts;
}

Sjis Unquoted(const Sjis& line) {
    return line.Replaced("\"", "");
}

std::size_t SeparatorOfFileLine(const Sjis& line) {
    return line.Contains("\t") ? line.Find('\t') : line.Find(',');
}

Seat SeatOf(const Sjis& nameText, const Sjis& password) {
    const Sjis name = BeforeControl(nameText).Left(kLongestName);
    if (IsBlankName(name)) {
        return {};
    }
    const bool usable = !password.empty() && password.size() <= kLongestPassword && !HasDbcs(password);
    return {.name = name, .password = usable ? password : Sjis(), .passwordPending = !usable};
}

template <class FindSeparator>
std::vector<Seat> ReadSeats(const Sjis& text, FindSeparator findSeparator) {
    std::vector<Seat> seats;
    for (const Sjis& line : Unquoted(text).Lines()) {
        const std::size_t separator = findSeparator(line);
        seats.push_back(SeatOf(line.Mid(0, separator), BeforeControl(line.Mid(separator).Mid(1).Before(","))));
    }
    return seats;
}

std::vector<Sjis> Numbered(const std::vector<Sjis>& texts) {
    std::vector<Sjis> lines;
    for (std::size_t i = 0; i < kSeats; ++i) {
        lines.push_back(i < texts.size() && !texts[i].empty() ? Format("%2d %s", i + 1, texts[i])
                                                              : Format("%2d", i + 1));
    }
    return lines;
}

std::vector<Sjis> SplitFields(const Sjis& record) {
    std::vector<Sjis> fields;
    for (std::size_t start = 0; start <= record.size();) {
        const bool quoted = record[start] == '"';
        const std::size_t closing = quoted ? std::min(record.Find('"', start + 1), record.size()) : start;
        const std::size_t comma = std::min(record.Find(',', closing), record.size());
        fields.push_back(quoted ? record.Mid(start + 1, closing - start - 1) : record.Mid(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

void AddEntries(std::vector<CsvRoster::Entry>& entries, const CsvLayout& layout, const std::vector<Sjis>& fields) {
    const std::size_t count = layout.header.Split(',').size();
    if (fields.size() < count || (fields.size() > count && !layout.allowsMoreFields) ||
        fields[layout.requiredField].empty() || IsBlankName(fields[layout.nameField].Left(kLongestName))) {
        return;
    }
    const auto add = [&](const Sjis& classLabel, const Sjis& seat) {
        if (!classLabel.empty() && seat.ToInt() != 0) {
            entries.push_back({classLabel, fields[layout.nameField].Replaced(" ", "　"), seat.ToInt()});
        }
    };
    if (layout.classField != kInLastField) {
        return add(layout.classField == kNoField ? Sjis("fixed") : fields[layout.classField], fields[layout.seatField]);
    }
    for (const Sjis& pair : fields.back().Lines()) {
        const std::size_t colon = pair.FindLast(':');
        add(pair.Mid(0, colon), pair.Mid(colon).Mid(1));
    }
}

bool HasOpenQuote(const Sjis& record) {
    return std::count(record.Raw().begin(), record.Raw().end(), '"') % 2 != 0;
}

}  // namespace

std::vector<Seat> ReadSeatList(const Sjis& text) {
    return ReadSeats(text, SeparatorOfFileLine);
}

std::vector<Seat> ReadPastedSeats(const Sjis& text) {
    return ReadSeats(text, [](const Sjis& line) { return line.FindAnyOf("\t,"); });
}

std::vector<Sjis> PreviewOfSeatList(const Sjis& text) {
    std::vector<Sjis> lines = text.Lines();
    for (Sjis& line : lines) {
        if (const std::size_t separator = SeparatorOfFileLine(line); separator != Sjis::npos) {
            line = line.Mid(0, separator + 1) + Sjis::Repeat('*', line.size() - separator - 1);
        }
    }
    return Numbered(lines);
}

std::optional<CsvRoster> CsvRoster::Parse(const Sjis& text) {
    CsvRoster roster;
    const CsvLayout* layout = nullptr;
    const std::vector<Sjis> lines = text.Split('\n');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Sjis record = lines[i];
        // A line break inside a cell has no CR.
        while (layout && layout->classField == kInLastField && !lines[i].EndsWith("\r") && i + 1 < lines.size() &&
               HasOpenQuote(record)) {
            record += "\n" + lines[++i];
        }
        record = record.TrimmedRight("\r");
        if (layout) {
            AddEntries(roster.entries, *layout, SplitFields(record));
            continue;
        }
        for (const CsvLayout& known : CsvLayouts()) {
            if (known.allowsMoreFields ? Unquoted(record).StartsWith(known.header) : Unquoted(record) == known.header) {
                layout = &known;
                roster.namesClasses = known.classField != kNoField;
            }
        }
    }
    return layout ? std::optional(std::move(roster)) : std::nullopt;
}

std::vector<Sjis> CsvRoster::ClassLabels() const {
    std::set<Sjis> labels;
    for (const Entry& entry : entries) {
        labels.insert(entry.classLabel);
    }
    return {labels.begin(), labels.end()};
}

std::vector<Seat> CsvRoster::SeatsOf(const Sjis& classLabel) const {
    std::vector<Seat> seats(kSeats);
    for (const Entry& entry : entries) {
        if (entry.classLabel == classLabel && entry.seat >= 1 && entry.seat <= kSeats) {
            seats[entry.seat - 1] = SeatOf(entry.name, {});
        }
    }
    return seats;
}

std::vector<Sjis> PreviewOfSeats(const std::vector<Seat>& seats) {
    std::vector<Sjis> names;
    names.reserve(seats.size());
    for (const Seat& seat : seats) {
        names.push_back(seat.name);
    }
    return Numbered(names);
}

Sjis ExportedName(const Seat& seat) {
    return seat.CellText().Left(kLongestName);
}

Sjis ExportText(const ClassRoster& roster) {
    Sjis text;
    for (int seat = 1; seat <= kSeats; ++seat) {
        text += ExportedName(roster.At(seat)) + "\r\n";
    }
    return text;
}

}  // namespace kuralim::roster
