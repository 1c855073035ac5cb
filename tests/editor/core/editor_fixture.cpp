#include "editor_fixture.h"

#include <QAction>

#include "pictures/drawing.h"
#include "pictures/png.h"

namespace kuralim::editor {

Bytes MakePng(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return *pictures::EncodePng(pictures::DibFromDC(image));
}

Sjis PlainText(const Cells& cells) {
    Sjis text;
    for (const CellRecord& cell : cells) {
        text.AppendCode(cell.IsCharacter() ? cell.Code() : cell.IsObject() ? '*' : '\n');
    }
    return text;
}

EditorTest::EditorTest() {
    Configure("NoteDataPath", server.Root().Text(), "Config");
    Configure("RetryTime", "0");
    LogIn("000012", "山田 花子");
}

void EditorTest::LogIn(const Sjis& userId, const Sjis& name) {
    pc.temp.Put("LOGIN.DAT", Format("[Config]\r\nUserID=%s\r\nUserName=%s\r\nClasID=30105\r\nClasName=３年１組\r\n"
                                    "OrganName=さくら小学校\r\nTel=0312345678\r\n",
                                    userId, name));
}

void EditorTest::Configure(const Sjis& key, const Sjis& value, const Sjis& section) {
    ASSERT_TRUE(Profile(pc.home / "KRDESKCL.INI").Set(section, key, value));
}

bool EditorTest::Start(std::vector<std::string> switches, const std::string& title) {
    app.reset();
    switches.push_back(note.Utf8());
    if (!title.empty()) {
        switches.push_back(title);
    }
    app = std::make_unique<CKrwriteApp>(LoadSettings(ParseCommandLine(switches)).environment);
    return app->OnStartSession();
}

bool EditorTest::Open(const kit::NoteBuilder& content, std::vector<std::string> switches) {
    content.Save(note);
    switches.insert(switches.begin(), "-N1");
    return Start(switches, {});
}

void EditorTest::Finish() {
    dialogs.Answer(kCaption, "書くのを終わります", "はい");
    kit::Click(app->Frame(), "終わり");
}

void EditorTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers, int times) {
    for (int time = 0; time < times; ++time) {
        kit::PressKey(app->Frame(), key, modifiers);
    }
}

void EditorTest::Run(Command command) {
    ASSERT_TRUE(app->Commands().IsEnabled(command));
    app->Commands().Action(command).trigger();
}

Sjis EditorTest::SavedText(std::size_t page) const {
    return PlainText(FlowText::FromParagraphs(DecodePageText(SavedNote().pages.at(page)).paragraphs, 0).cells);
}

}  // namespace kuralim::editor
