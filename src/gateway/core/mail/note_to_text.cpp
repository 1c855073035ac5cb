#include "gateway/core/mail/note_to_text.h"

#include "base/format.h"
#include "formats/note/text_tokens.h"
#include "gateway/core/mail/charsets.h"

namespace kuralim::gateway {
namespace {

Sjis PictureKind(const NotePayload& file) {
    const Sjis head = Sjis::FromBytes(file.Head(8));
    if (head.StartsWith("BM")) {
        return "BMP";
    }
    if (head.StartsWith("GIF")) {
        return "GIF";
    }
    return head.Raw() == "\x89PNG\r\n\x1A\n" ? "PNG" : "JPG";
}

Sjis SoundKind(const NotePayload& file, bool mayBeVideo) {
    switch (RecogniseRiffOrMidi(file)) {
    case RiffOrMidi::Wave: return "WAV";
    case RiffOrMidi::Midi: return "MID";
    case RiffOrMidi::Avi: return mayBeVideo ? "AVI" : "DAT";
    default: return "DAT";
    }
}

/// Empty for what is not sent.
Sjis ObjectKindText(const NoteObject& object) {
    switch (object.block) {
    case NoteObject::Block::Picture: return PictureKind(object.file);
    case NoteObject::Block::Bubble: return {};
    case NoteObject::Block::Wave: return SoundKind(object.file, true);
    case NoteObject::Block::Typed: break;
    }
    const Sjis extension = object.Extension();
    // The editor also files PNG pictures under "BMP".
    if (extension == "BMP" && PictureKind(object.file) == "PNG") {
        return "PNG";
    }
    return extension.empty() ? Sjis("DAT") : extension;
}

void AddFiles(std::vector<PlainNote::File>& files, const NotePage& page) {
    int count = 0;
    const auto add = [&](const Sjis& kind, const NotePayload& file) {
        if (!kind.empty() && !file.empty()) {
            files.push_back({Format("KRPM%02d%02d.%s", page.number, ++count, kind), file});
        }
    };
    if (page.background) {
        add(PictureKind(page.background->drawing), page.background->drawing);
    }
    if (page.music) {
        add(SoundKind(page.music->file, false), page.music->file);
    }
    for (const NoteItem& item : page.items) {
        if (const auto* object = std::get_if<NoteObject>(&item)) {
            add(ObjectKindText(*object), object->file);
        }
    }
}

Sjis PageText(const NotePage& page) {
    Sjis text;
    for (const NoteItem& item : page.items) {
        if (const auto* block = std::get_if<NoteText>(&item)) {
            TextTokenizer tokens(block->bytes);
            while (const std::optional<TextToken> token = tokens.Next()) {
                if (token->kind == TextToken::Kind::Character) {
                    text += WithoutControlBytes(token->text, "\t");
                } else if (token->kind == TextToken::Kind::ParagraphEnd) {
                    text += '\n';
                }
            }
        }
    }
    return text;
}

}  // namespace

PlainNote NoteToText(const Note& note) {
    PlainNote plain;
    for (const NotePage& page : note.pages) {
        AddFiles(plain.files, page);
    }
    // A reader printing the mail gets each page on a sheet of its own.
    const bool numbered = note.pages.size() > 1 || (!note.pages.empty() && note.pages.front().number != 1);
    for (const NotePage& page : note.pages) {
        const std::vector<Sjis> lines = PageText(page).Lines();
        plain.lines.insert(plain.lines.end(), lines.begin(), lines.end());
        if (numbered) {
            plain.lines.push_back("\f");
            plain.lines.push_back(Format("-------------------P.%2d-------------------", page.number));
        }
    }
    return plain;
}

}  // namespace kuralim::gateway
