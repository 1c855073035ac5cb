#include "samples/sample_note.h"

#include <cmath>
#include <numbers>

#include "base/files.h"
#include "formats/note/writer.h"

namespace kuralim::samples {
namespace {

using Kind = TextToken::Kind;

NotePage& AddPage(Note& note, WritingMode mode) {
    NotePage& page = note.pages.emplace_back();
    page.number = static_cast<int>(note.pages.size());
    page.writingMode = mode;
    page.background = NoteBackground();
    return page;
}

Result<NoteObject> PictureObject(const Path& file) {
    Result<NotePayload> picture = NotePayload::FromFile(file);
    if (!picture) {
        return picture.Error();
    }
    return NoteObject::Make(ObjectKind::Picture, "PNG", std::move(*picture));
}

}  // namespace

Note SampleNoteOf(const server::Server& server, const SchoolMember& author, const Sjis& title) {
    Note note;
    note.header.Set(NoteField::Title, title);
    note.header.Set(NoteField::Organisation, server.config.school.name);
    note.header.Set(NoteField::Telephone, server.config.school.tel_text());
    note.header.Set(NoteField::Author, author.name);
    note.header.Set(NoteField::UserId, Format("%06d", author.userId));
    note.header.Set(NoteField::ClassId, Format("%06d", author.classNumber));
    note.header.StampTime(server.clock.LocalNow());
    return note;
}

Result<Bytes> SampleNote(const server::Server& server, const SchoolMember& author, const Sjis& title,
                         const Sjis& text) {
    Note note = SampleNoteOf(server, author, title);
    SamplePage(AddPage(note, WritingMode::Horizontal)).Text(title + "\n\n" + text + "\n");
    return EncodeNote(note);
}

SamplePage& SamplePage::Text(const Sjis& text) {
    OpenText() += text.Replaced("\n", "\r\n");
    return *this;
}

SamplePage& SamplePage::Heading(const Sjis& text) {
    constexpr int kLarge = 1;
    return Token({.kind = Kind::LevelOn, .number = kLarge})
        .Text(text + "\n")
        .Token({.kind = Kind::LevelOff, .number = kLarge});
}

SamplePage& SamplePage::Coloured(int standardColour, const Sjis& text) {
    return Token({.kind = Kind::ColourOn, .colour = StandardColour(standardColour)})
        .Text(text)
        .Token({Kind::ColourOff});
}

SamplePage& SamplePage::Link(int page, const Sjis& text, const Sjis& message) {
    return Token({Kind::Message, message})
        .Token({.kind = Kind::PageLink, .number = page})
        .Text(text)
        .Token({Kind::LinkOff});
}

SamplePage& SamplePage::Object(NoteObject object) {
    m_page.items.emplace_back(std::move(object));
    return *this;
}

SamplePage& SamplePage::Token(const TextToken& token) {
    AppendToken(OpenText(), token);
    return *this;
}

Sjis& SamplePage::OpenText() {
    if (m_page.items.empty() || !std::holds_alternative<NoteText>(m_page.items.back())) {
        m_page.items.emplace_back(NoteText());
    }
    return std::get<NoteText>(m_page.items.back()).bytes;
}

Bytes ChimeWave() {
    // Two soft bells, a third apart, each dying away: 16-bit mono PCM.
    constexpr int kRate = 11025;
    constexpr int kBitsPerSample = 16;
    constexpr double kPitches[] = {659.25, 523.25};
    constexpr double kBellSeconds = 0.45;
    Bytes samples;
    for (const double pitch : kPitches) {
        const int count = static_cast<int>(kRate * kBellSeconds);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double level = 9000 * std::exp(-5 * t) * std::min(1.0, i / 40.0);
            const double wave =
                std::sin(2 * std::numbers::pi * pitch * t) + 0.3 * std::sin(4 * std::numbers::pi * pitch * t);
            ByteWriter(samples).Le16(static_cast<std::uint16_t>(static_cast<std::int16_t>(level * wave)));
        }
    }
    Bytes file;
    ByteWriter out(file);
    out.Put("RIFF");
    out.Le32(static_cast<std::uint32_t>(36 + samples.size()));
    out.Put("WAVEfmt ");
    out.Le32(16);
    out.Le16(1);  // PCM
    out.Le16(1);  // mono
    out.Le32(kRate);
    out.Le32(kRate * kBitsPerSample / 8);
    out.Le16(kBitsPerSample / 8);
    out.Le16(kBitsPerSample);
    out.Put("data");
    out.Le32(static_cast<std::uint32_t>(samples.size()));
    out.Put(samples);
    return file;
}

Result<Bytes> WelcomeNote(const server::Server& server, const SchoolMember& author, const Path& builtPictures) {
    const Result<NotePayload> drawing = NotePayload::FromFile(builtPictures / "welcome_drawing.BMP");
    const Result<NoteObject> pond = PictureObject(builtPictures / "pond.PNG");
    if (!drawing || !pond) {
        return drawing ? pond.Error() : drawing.Error();
    }
    Note note = SampleNoteOf(server, author, "クラリムへようこそ");

    NotePage& first = AddPage(note, WritingMode::Horizontal);
    first.background->drawing = *drawing;
    SamplePage(first)
        .Heading("クラリムへようこそ")
        .Text("ノートには、文のほかに、絵や写真や音を入れられます。\n")
        .Coloured(kStandardBlue, "右下の花は、ペイントでかいた絵です。")
        .Text("\n教室の池のメダカの写真です。\n")
        .Object(*pond)
        .Text("\nボタンをおすと、チャイムが鳴ります。")
        .Object(NoteObject::Make(ObjectKind::Sound, "WAV", NotePayload::FromBytes(ChimeWave())))
        .Text("\n")
        .Link(2, "つぎのページへ", "たて書きのページを見る");

    SamplePage(AddPage(note, WritingMode::Vertical))
        .Heading("たて書きのページ")
        .Text("日本語の文は、たてにも書けます。\n作文や俳句を書くときにどうぞ。\n\n")
        .Coloured(kStandardBlue, "池の中　メダカすいすい　夏が来る")
        .Text("\n\n")
        .Link(1, "はじめのページへもどる", "はじめのページにもどる");
    return EncodeNote(note);
}

Result<Bytes> FishNote(const server::Server& server, const SchoolMember& author, const Path& builtPictures) {
    const Result<NoteObject> pond = PictureObject(builtPictures / "pond.PNG");
    if (!pond) {
        return pond.Error();
    }
    Note note = SampleNoteOf(server, author, "メダカの名前");
    SamplePage(AddPage(note, WritingMode::Horizontal))
        .Heading("メダカの名前")
        .Text("教室のメダカに名前をつけませんか。\n")
        .Object(*pond)
        .Text("\n大きい子は「ひかり」、小さい子は「ちび」がいいと思います。\n");
    return EncodeNote(note);
}

TaggedRecord SampleRecord(const server::Server& server, const SchoolMember& author, const Sjis& title) {
    TaggedRecord record{{"TITL", title},
                        {"FRMI", Format("%06d", author.userId)},
                        {"FRMB", Format("%05d", author.classNumber)},
                        {"FRMN", author.name},
                        {"DATE", server::date_stamp(server.clock)}};
    server.config.school.put_tags(record);
    return record;
}

}  // namespace kuralim::samples
