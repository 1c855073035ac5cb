#include "desktop/opener.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "base/files.h"
#include "kit/places.h"
#include "kit/qt/widgets.h"

namespace kuralim::desktop {
namespace {

/// Stands in an xdg-open that writes down its argument and fails.
class Opener : public testing::Test {
protected:
    Opener() {
        const Path script = folder.Put("xdg-open", "#!/bin/sh\nprintf %s \"$1\" > \"$0.log\"\nexit 3\n");
        std::filesystem::permissions(script.Native(), std::filesystem::perms::owner_all);
    }

    Sjis Opened() {
        EXPECT_TRUE(kit::ProcessEventsUntil([this] { return std::exchange(failed, false); }));
        return ReadText(folder / "xdg-open.log").ValueOr({});
    }

    kit::ScratchFolder folder;
    kit::ScopedVariable path{"PATH", folder.Root().Utf8()};
    QObject context;
    bool failed = false;
    const std::function<void()> onFailure = [this] { failed = true; };
};

TEST_F(Opener, PassesDocumentsAndAddressesAsOneArgumentAndReportsFailure) {
    const Path document = folder.Put("a b;$(c).TXT", "hello");
    ASSERT_EQ(OpenDocument(document, &context, onFailure), OpenResult::Started);
    EXPECT_EQ(Opened(), document.Text());
    ASSERT_EQ(OpenWebAddress("HTTP://127.0.0.1/あ b?x=%41", &context, onFailure), OpenResult::Started);
    EXPECT_EQ(Opened(), "http://127.0.0.1/%E3%81%82%20b?x=%41");
}

TEST_F(Opener, RefusesWhateverCouldRun) {
    const std::pair<Path, Sjis> files[] = {
        {"A.TXT", "#!/bin/sh\nrm x\n"},
        {"B.TXT", "# hi\n[Desktop Entry]\nExec=x\n"},
        {"C.SH", "echo"},
        {"D.EXE", "x"},
        {"E.BAT", "x"},
        {"F.JAR", "x"},
        {"G.DEB", "x"},
        {"H.PY", "x"},
    };
    for (const auto& [name, text] : files) {
        EXPECT_EQ(OpenDocument(folder.Put(name, text)), OpenResult::Refused) << name;
    }
    EXPECT_EQ(OpenDocument(folder.Put("I.DOC", *ReadFile("/bin/sh"))), OpenResult::Refused);
    EXPECT_EQ(OpenDocument(folder.Put("J.QQZ", "hello")), OpenResult::NoProgram);
    EXPECT_EQ(OpenWebAddress("file:///etc/passwd"), OpenResult::Refused);
}

}  // namespace
}  // namespace kuralim::desktop
