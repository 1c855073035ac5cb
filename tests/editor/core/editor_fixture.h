#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "editor/core/krwrite_app.h"
#include "formats/note/reader.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"

namespace kuralim::editor {

inline const QString kCaption = "確認（かくにん）";

/// One colour all over.
Bytes MakePng(QSize size, QRgb colour = qRgb(200, 40, 40));
/// Row ends as "\n" and objects as "*".
Sjis PlainText(const Cells& cells);

/// A PC on which 山田 花子 (user 12, class 3-1) is logged in, and the editor running on it in this process.
class EditorTest : public testing::Test {
protected:
    EditorTest();

    void LogIn(const Sjis& userId, const Sjis& name);
    void Configure(const Sjis& key, const Sjis& value, const Sjis& section = kEditorSection);

    /// Ends the running editor, if any, as a crash does, and starts one on `note`.
    bool Start(std::vector<std::string> switches = {}, const std::string& title = "あさがお");
    bool Open(const kit::NoteBuilder& content, std::vector<std::string> switches = {});
    /// Clicks the end button and agrees.
    void Finish();

    void Type(const QString& text) { kit::Type(app->View(), text); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1);
    void Run(Command command);

    TextEditor& Text() { return app->Doc().Text(); }
    Sjis ShownText() { return PlainText(Text().Grid().Text().cells); }
    Note SavedNote() const { return ReadNote(NoteReader(note)).note; }
    /// Counted from 0.
    Sjis SavedText(std::size_t page = 0) const;

    kit::TestPc pc;
    kit::ScratchFolder server;
    Path note = server / "NOTED01.NTD";
    kit::DialogDriver dialogs;
    std::unique_ptr<CKrwriteApp> app;
};

}  // namespace kuralim::editor
