#pragma once

#include <QImage>

#include "base/files.h"
#include "choosers/folder_host.h"
#include "formats/message_catalog.h"
#include "kit/places.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {

/// A school's folders in a scratch folder. Messages are written down instead of being shown, and questions get a yes.
class TestHost : public FolderHost {
public:
    TestHost() {
        for (const Path& folder : {places.everyone, places.userFolder, places.fallback}) {
            MakeFolders(folder).Ignore();
        }
    }

    FolderPlaces Places() const override { return places; }
    FolderOptions Options() const override { return options; }
    const Wording& Words() const override { return words; }
    Path& RememberedFolder() override { return remembered; }
    bool ListsPng() const override { return png; }
    std::optional<DeleteRecord> RecordDeletion() override { return record; }
    void ShowNotice(QWidget*, NoticeKind, const Sjis& text) override { told.push_back(text); }
    bool AskYesNo(QWidget*, const Sjis&) override { return true; }
    bool AskReadAgain(QWidget*, const Sjis& text) override {
        told.push_back(text);
        return false;
    }

    template <class... Arguments>
    Sjis Text(MessageId id, const Arguments&... arguments) const {
        return Format(words.Text(id), arguments...);
    }

    void Set(const Sjis& key, const Sjis& value) const { desk.File().Set("Editer", key, value).Ignore(); }

    Path PutPicture(const Path& below, QSize size, QColor colour, const char* format = "BMP") const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const Path file = school.Put(below, Sjis());
        picture.save(ToQtPath(file), format);
        return file;
    }

    const kit::TestPc pc;
    const kit::ScratchFolder school;
    const DeskSettingsSource desk{Profile(school / "KRDESKCL.INI")};
    FolderPlaces places{.settings = &desk,
                        .temp = pc.temp.Root(),
                        .everyone = school / "LIB",
                        .userFolder = school / "U1",
                        .fallback = school / "U1/NOTE"};
    FolderOptions options = kEditorFolderOptions;
    CMessageCatalog words;
    Path remembered;
    bool png = true;
    std::optional<DeleteRecord> record = DeleteRecord{"山田 花子", "17", {2026, 4, 9, 13, 5}};
    std::vector<Sjis> told;
};

}  // namespace kuralim::choosers
