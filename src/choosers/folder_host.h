#pragma once

#include <optional>

#include "base/clock.h"
#include "base/format.h"
#include "base/path.h"
#include "base/profile.h"
#include "formats/desk_settings.h"
#include "formats/wording.h"

class QWidget;

namespace kuralim::choosers {

enum class FolderKind { Mine, Everyone };

struct FolderPlaces {
    /// KRDESKCL.INI, as the program has it; it outlives the dialogs.
    const DeskSettingsSource* settings = nullptr;
    Path temp;
    Path everyone;  ///< Empty when the school has no such folder.
    Path userFolder;
    Path defaultMyFolder;  ///< Replaces the folder below `userFolder` when set.
    Path fallback;         ///< Listed when nothing else can be: the note's folder, or the program's.

    /// The settings as they are now.
    const DeskSettings& Desk() const { return settings->Now(); }
    Path MyFolder() const { return defaultMyFolder.empty() ? userFolder / "MYFOLDER" : defaultMyFolder; }
    Path Root(FolderKind kind) const { return kind == FolderKind::Mine ? MyFolder() : everyone; }
};

/// Where the editor's and the client's dialogs differ.
struct FolderOptions {
    bool knowsMetafiles;
    bool knowsWmv;
    bool listsBubblesAsPictures;
    bool makesCopiesWritable;
};

inline constexpr FolderOptions kEditorFolderOptions{
    .knowsMetafiles = true, .knowsWmv = true, .listsBubblesAsPictures = false, .makesCopiesWritable = true};
inline constexpr FolderOptions kClientFolderOptions{
    .knowsMetafiles = false, .knowsWmv = false, .listsBubblesAsPictures = true, .makesCopiesWritable = false};

/// Who deleted a file of everyone's folder, and when.
struct DeleteRecord {
    Sjis name;
    Sjis id;
    LocalTime time;
};

enum class NoticeKind { Plain, Hint, CallTeacher };

/// What the choosers and folder dialogs need of the program that shows them.
class FolderHost {
public:
    virtual ~FolderHost() = default;

    virtual FolderPlaces Places() const = 0;
    virtual FolderOptions Options() const = 0;
    virtual const Wording& Words() const = 0;
    /// The folder in which the next chooser opens. Empty means everyone's folder.
    virtual Path& RememberedFolder() = 0;
    /// Asked at every listing.
    virtual bool ListsPng() const = 0;
    /// Without a record no delete log is written.
    virtual std::optional<DeleteRecord> RecordDeletion() = 0;

    virtual void ShowNotice(QWidget* parent, NoticeKind kind, const Sjis& text) = 0;
    /// The host decides whether "はい" with Ctrl held is a yes.
    virtual bool AskYesNo(QWidget* parent, const Sjis& question) = 0;
    virtual bool AskReadAgain(QWidget* parent, const Sjis& text) = 0;

    /// Shows a message in the one-button box.
    template <class... Arguments>
    void Tell(QWidget* parent, MessageId id, const Arguments&... arguments) {
        ShowNotice(parent, NoticeKind::Plain, Format(Words().Text(id), arguments...));
    }
};

}  // namespace kuralim::choosers
