#pragma once

#include <gtest/gtest.h>

#include "editor/messages/messages.h"
#include "formats/message_catalog.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {

class DialogFixture : public testing::Test {
protected:
    /// The next dialog must be a message box with this message.
    void Expect(MessageId id, const QString& answer = "はい") {
        dialogs.Answer(ToQt(words.Caption()), ToQt(words.Text(id)), answer);
    }

    const kit::ScratchFolder folder;
    const CMessageCatalog words;
    const Messages messages{words, folder.Root()};
    kit::DialogDriver dialogs;
};

}  // namespace kuralim::editor
