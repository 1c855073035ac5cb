#include "client/boards/mail/destination.h"

#include <algorithm>

#include "base/format.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

/// The name up to the first character of the word for its kind of school.
Sjis SchoolPart(const Sjis& name) {
    std::size_t word = std::min({name.Find("小学"), name.Find("中学"), name.Find("高等学")});
    if (name.EndsWith("高校") || name.EndsWith("大学")) {
        word = std::min(word, name.size() - Sjis("高校").size());
    }
    return word == Sjis::npos ? name : name.Mid(0, word + name.CharSizeAt(word));
}

bool IsNumberWithin(const Sjis& text, int first, int last) {
    const int number = ToSingleByte(text).ToInt();
    return number >= first && number <= last;
}

}  // namespace

Sjis Seat::Code() const {
    return Format("%01d%02d%02d", grade, classNumber, number);
}

Sjis DisplayedAddress(const AddressEntry& entry) {
    return Format("%s%s %s<%s> ", entry.Get(entry.Get("PREF").StartsWith("外国") ? "CTRY" : "PREF"), entry.Get("CITY"),
                  SchoolPart(entry.Get("NAME")), entry.Get("MAIL"));
}

Sjis SeatPrefix(const Sjis& memo) {
    const Sjis afterGrade = memo.After("年");
    const Sjis afterClass = afterGrade.After("組");
    const bool namesSeat = afterClass.Contains("番") && IsNumberWithin(memo.Before("年"), 0, 9) &&
                           IsNumberWithin(afterGrade.Before("組"), 1, 99) &&
                           IsNumberWithin(afterClass.Before("番"), 1, 99);
    return namesSeat ? memo.Mid(0, memo.size() - afterClass.After("番").size()) + " " : Sjis();
}

}  // namespace kuralim::client
