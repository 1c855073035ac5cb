#include "kit/note_builder.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "base/file.h"
#include "base/files.h"
#include "formats/note/writer.h"

namespace kuralim::kit {

using Kind = TextToken::Kind;

NoteBuilder::NoteBuilder(const Sjis& title) {
    Field(NoteField::Title, title);
    Field(NoteField::Organisation, "さくら小学校");
    Field(NoteField::Author, "山田 花子");
    Field(NoteField::UserId, "1");
    Field(NoteField::ClassId, "030105");
    m_note.header.StampTime({2024, 6, 12, 10, 30});
    NewPage();
}

NoteBuilder& NoteBuilder::Field(NoteField field, const Sjis& text) {
    m_note.header.Set(field, text);
    return *this;
}

NoteBuilder& NoteBuilder::NewPage(WritingMode mode) {
    m_note.pages.emplace_back();
    Page().number = static_cast<int>(m_note.pages.size());
    Page().background = NoteBackground();
    return Writing(mode);
}

NoteBuilder& NoteBuilder::Writing(WritingMode mode) {
    Page().writingMode = mode;
    return *this;
}

NoteBuilder& NoteBuilder::Colours(const PageColours& colours) {
    Page().background->colours = colours;
    return *this;
}

NoteBuilder& NoteBuilder::Drawing(Bytes picture) {
    Page().background->drawing = NotePayload::FromBytes(std::move(picture));
    return *this;
}

NoteBuilder& NoteBuilder::Music(Bytes file, std::uint8_t repeat) {
    Page().music = NoteMusic{repeat, NotePayload::FromBytes(std::move(file))};
    return *this;
}

NoteBuilder& NoteBuilder::AutoTurn(int seconds, int page) {
    Page().autoSeconds = seconds;
    Page().autoPage = page;
    return *this;
}

NoteBuilder& NoteBuilder::Text(const Sjis& text) {
    OpenText() += text.Replaced("\n", "\r\n");
    return *this;
}

NoteBuilder& NoteBuilder::Heading(const Sjis& text, int level) {
    Token({.kind = Kind::LevelOn, .number = level}).Text(text + '\n');
    return Token({.kind = Kind::LevelOff, .number = level});
}

NoteBuilder& NoteBuilder::Coloured(int standardColour, const Sjis& text) {
    return Token({.kind = Kind::ColourOn, .colour = StandardColour(standardColour)})
        .Text(text)
        .Token({Kind::ColourOff});
}

NoteBuilder& NoteBuilder::Link(int page, const Sjis& text, const Sjis& message) {
    return Linked({.kind = Kind::PageLink, .number = page}, text, message);
}

NoteBuilder& NoteBuilder::Link(const Sjis& target, const Sjis& text, const Sjis& message) {
    return Linked({Kind::TargetLink, target}, text, message);
}

NoteBuilder& NoteBuilder::Linked(const TextToken& link, const Sjis& text, const Sjis& message) {
    if (!message.empty()) {
        Token({Kind::Message, message});
    }
    return Token(link).Text(text).Token({Kind::LinkOff});
}

NoteBuilder& NoteBuilder::Token(const TextToken& token) {
    AppendToken(OpenText(), token);
    return *this;
}

NoteBuilder& NoteBuilder::Picture(Bytes file, int width, int height) {
    const std::string_view start = AsChars(file);
    Sjis extension = "JPG";
    if (start.starts_with("BM")) {
        extension = "BMP";
    } else if (start.starts_with("GIF")) {
        extension = "GIF";
    } else if (start.starts_with("\x89PNG")) {
        extension = "PNG";
    }
    return Object(
        NoteObject::Make(ObjectKind::Picture, extension, NotePayload::FromBytes(std::move(file)), width, height));
}

NoteBuilder& NoteBuilder::Sound(Bytes wave) {
    return Object(NoteObject::Make(ObjectKind::Sound, "WAV", NotePayload::FromBytes(std::move(wave))));
}

NoteBuilder& NoteBuilder::Attachment(const Sjis& extension, Bytes file) {
    const ObjectKind kind = IsVideoType(extension) ? ObjectKind::Movie : ObjectKind::Other;
    return Object(NoteObject::Make(kind, extension, NotePayload::FromBytes(std::move(file))));
}

NoteBuilder& NoteBuilder::Video(const Sjis& extension, Bytes file, int width, int height, std::uint8_t options) {
    return Object(NoteObject::Make(ObjectKind::Video, extension, NotePayload::FromBytes(std::move(file)), width, height,
                                   options));
}

NoteBuilder& NoteBuilder::Object(NoteObject object) {
    std::vector<NoteItem>& items = Page().items;
    if (!items.empty() && OpenText().empty()) {
        items.pop_back();
    }
    items.emplace_back(std::move(object));
    OpenText();  // As in the editor's notes, an empty text follows an object that ends the page.
    return *this;
}

Bytes NoteBuilder::Encode() const {
    return *EncodeNote(m_note);
}

Path NoteBuilder::Save(const Path& path) const {
    MakeFolders(path.Parent()).Ignore();
    if (const Status status = SaveNote(path, m_note); !status) {
        std::cerr << "Cannot write " << path << ": " << status << '\n';
        std::abort();
    }
    return path;
}

Path NoteBuilder::SaveGrown(const Path& path, ByteView contents, std::uint32_t length) const {
    Bytes note = Encode();
    const auto found = std::search(note.begin(), note.end(), contents.begin(), contents.end());
    const auto at = static_cast<std::size_t>(found - note.begin());
    constexpr std::size_t kLengthSize = 4;
    if (found == note.end() || at < kLengthSize) {
        std::cerr << "The note holds no block of those contents\n";
        std::abort();
    }
    const std::size_t behind = at + LoadLe32(&note[at - kLengthSize]);
    StoreLe32(&note[at - kLengthSize], length);
    MakeFolders(path.Parent()).Ignore();
    const Status head = ReplaceFile(path, Slice(note, 0, at));
    Result<File> file = head ? File::Open(path, File::Mode::Update) : Result<File>(head);
    if (!file || !file->WriteAt(at + length, Slice(note, behind))) {
        std::cerr << "Cannot write " << path << '\n';
        std::abort();
    }
    return path;
}

Sjis& NoteBuilder::OpenText() {
    std::vector<NoteItem>& items = Page().items;
    if (items.empty() || !std::holds_alternative<NoteText>(items.back())) {
        items.emplace_back(NoteText());
    }
    return std::get<NoteText>(items.back()).bytes;
}

}  // namespace kuralim::kit
