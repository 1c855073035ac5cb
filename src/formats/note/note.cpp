#include "formats/note/note.h"

#include <algorithm>

namespace kuralim {
namespace {

Sjis TypeOfExtension(const Sjis& extension) {
    const Sjis type = extension.TrimmedLeft(".").Upper();
    if (type == "JPEG") {
        return "JPG";
    }
    return type == "MPEG" ? Sjis("MPG") : type.Left(NoteObject::kTypeSize);
}

ObjectKind KindOfWaveBlock(const NotePayload& file) {
    switch (RecogniseRiffOrMidi(file)) {
    case RiffOrMidi::Wave: return ObjectKind::Sound;
    case RiffOrMidi::Avi: return ObjectKind::Movie;
    case RiffOrMidi::Midi: return ObjectKind::Midi;
    default: return ObjectKind::Unusable;
    }
}

bool IsCapitalOrDigit(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

}  // namespace

NoteFonts UsualNoteFonts() {
    return {{{.points = 12}, {.points = 28}, {.points = 19}, {.points = 16}}};
}

bool IsVideoType(const Sjis& extension) {
    return extension == "AVI" || extension == "MPG" || extension == "ASF" || extension == "WMV";
}

NoteObject NoteObject::Make(ObjectKind kind, const Sjis& extension, NotePayload file, int width, int height,
                            std::uint8_t options) {
    NoteObject object;
    object.file = std::move(file);
    const Sjis type = kind == ObjectKind::Midi ? Sjis("MID") : TypeOfExtension(extension);
    if (kind == ObjectKind::Picture && (width < 1 || height < 1)) {
        return object;
    }
    if (kind == ObjectKind::Sound || (kind == ObjectKind::Movie && type == "AVI")) {
        object.block = Block::Wave;
        return object;
    }
    object.block = Block::Typed;
    object.type = type;
    if (kind == ObjectKind::Picture || kind == ObjectKind::Video) {
        object.frame = kind == ObjectKind::Picture ? Frame::Picture : Frame::Video;
        object.width = width;
        object.height = height;
        object.options = options;
    }
    return object;
}

ObjectKind NoteObject::Kind() const {
    if (block == Block::Wave) {
        return KindOfWaveBlock(file);
    }
    if (block != Block::Typed || frame == Frame::Picture) {
        return ObjectKind::Picture;
    }
    const Sjis extension = Extension();
    if (IsVideoType(extension)) {
        return frame == Frame::Video ? ObjectKind::Video : ObjectKind::Movie;
    }
    return extension == "MID" ? ObjectKind::Midi : ObjectKind::Other;
}

Sjis NoteObject::Extension() const {
    if (block == Block::Wave) {
        switch (KindOfWaveBlock(file)) {
        case ObjectKind::Sound: return "WAV";
        case ObjectKind::Movie: return "AVI";
        case ObjectKind::Midi: return "MID";
        default: return {};
        }
    }
    Sjis extension = Sjis::FromField(Slice(type.View(), 0, kTypeSize)).Trimmed(" ").Upper();
    return std::all_of(extension.Raw().begin(), extension.Raw().end(), IsCapitalOrDigit) ? extension : Sjis();
}

}  // namespace kuralim
