#include "server/store/index_record.h"

#include <algorithm>

namespace kuralim::server {
namespace {

constexpr size_t kHighestChildAt = 4, kChildCountAt = 6, kFlagsAt = 12, kNoteNameAt = 156, kTextIdAt = 164;
constexpr size_t kNoteNameSize = 8;
constexpr uint16_t kDeletedFlag = 1;

void put_text(IndexRecord::Image& image, size_t offset, size_t size, const Sjis& text) {
    std::ranges::copy(Slice(text.View(), 0, size), &image[offset]);
}

Sjis get_text(const IndexRecord::Image& image, size_t offset, size_t size) {
    return Sjis::FromField(Slice(image, offset, size));
}

}  // namespace

Sjis cut_name(const Sjis& name) {
    return name.Left(IndexRecord::kNameSize);
}

EntryNumber number_of(const TaggedRecord& tags) {
    return {tags.Number("MAJR"), tags.Number("MINR")};
}

void set_number(TaggedRecord& tags, EntryNumber number) {
    tags["MAJR"] = Sjis::Number(number.major);
    tags["MINR"] = Sjis::Number(number.minor);
    tags["FILE"] = number.NoteName();
}

void IndexRecord::take_from(const TaggedRecord& tags) {
    author = static_cast<uint32_t>(tags.Get("FRMI").ToInt64());
    deleted = (tags.Number("DELF") & 1) != 0;
    date = tags.Get("DATE").Left(kDateSize);
    category = cut_name(tags.Get("CAT1"));
    for (size_t i = 0; i < kKeywordsPerEntry; ++i) {
        keywords[i] = cut_name(tags.Get(kKeywordTags[i]));
    }
}

IndexRecord::Image IndexRecord::encode() const {
    Image image{};
    StoreLe16(&image[kMajorAt], static_cast<uint32_t>(number.major));
    StoreLe16(&image[kMinorAt], static_cast<uint32_t>(number.minor));
    StoreLe16(&image[kHighestChildAt], highestChild);
    StoreLe16(&image[kChildCountAt], childCount);
    StoreLe32(&image[kAuthorAt], author);
    StoreLe16(&image[kFlagsAt], deleted ? kDeletedFlag : 0);
    put_text(image, kDateAt, kDateSize, date);
    put_text(image, kCategoryAt, kNameSize, category);
    for (size_t i = 0; i < kKeywordsPerEntry; ++i) {
        put_text(image, kKeywordsAt + i * kNameSize, kNameSize, keywords[i]);
    }
    put_text(image, kNoteNameAt, kNoteNameSize, number.NoteName());
    StoreLe32(&image[kTextIdAt], static_cast<uint32_t>(textId));
    return image;
}

IndexRecord IndexRecord::decode(const Image& image) {
    IndexRecord record;
    record.number = {LoadLe16(&image[kMajorAt]), LoadLe16(&image[kMinorAt])};
    record.highestChild = LoadLe16(&image[kHighestChildAt]);
    record.childCount = LoadLe16(&image[kChildCountAt]);
    record.author = LoadLe32(&image[kAuthorAt]);
    record.deleted = (LoadLe16(&image[kFlagsAt]) & kDeletedFlag) != 0;
    record.date = get_text(image, kDateAt, kDateSize);
    record.category = get_text(image, kCategoryAt, kNameSize);
    for (size_t i = 0; i < kKeywordsPerEntry; ++i) {
        record.keywords[i] = get_text(image, kKeywordsAt + i * kNameSize, kNameSize);
    }
    record.textId = static_cast<page_store::Id>(LoadLe32(&image[kTextIdAt]));
    return record;
}

}  // namespace kuralim::server
