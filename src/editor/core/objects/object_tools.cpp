#include "editor/core/objects/object_tools.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMenu>

#include "base/files.h"
#include "choosers/folder_listing.h"
#include "editor/core/commands/insertion.h"
#include "editor/core/drawing/drawing_file.h"
#include "editor/core/krwrite_app.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

struct MenuTool {
    Sjis name;
    Sjis command;
    /// With its dot, in the case that the setting has.
    Sjis extension;
};

std::vector<MenuTool> ReadMenuTools(const DeskSettings& settings) {
    std::vector<MenuTool> tools;
    for (const ObjectToolSetting& tool : settings.editer.objectTools) {
        tools.push_back({tool.name, tool.command, "." + tool.extension});
    }
    return tools;
}

Path SampleFor(CKrwriteApp& app, const Sjis& extension) {
    return app.Env().paths.ClientIniPath.Parent() / ("KRDSMP" + extension);
}

/// A copy of the sample for a tool to work on, named as the page's next object of `kind` will be, or for the background
/// music as a sample; empty after a message.
Path CreateFromSample(CKrwriteApp& app, const Sjis& extension, std::optional<CellKind> kind) {
    const Path sample = SampleFor(app, extension);
    CKrwriteDoc& document = app.Doc();
    Path file = kind ? document.Objects().Files().NextName(*kind, extension)
                     : document.Store().NameOf(StoreFile::Sample, document.GetCurrentPage(), 0, extension);
    const Status copied = CopyFile(sample, file);
    if (copied) {
        SetReadOnly(file, false).Ignore();
        return file;
    }
    const Messages& tell = app.Tell();
    tell.CallTeacher(copied.IsNotFound()
                         ? tell.Text(MessageId::SampleMissing, sample, extension)
                         : tell.Text(copied.Code() == ENOMEM ? MessageId::OutOfMemory : MessageId::TempFolderFull));
    return {};
}

bool IsStillTheSample(CKrwriteApp& app, const Path& file) {
    const Bytes sample = ReadFile(SampleFor(app, file.Extension())).ValueOr({});
    return ReadFile(file, sample.size() + 1).ValueOr(sample) == sample;
}

/// False also when the editor was told to end while the tool ran.
bool RunTool(CKrwriteApp& app, const Sjis& command, const Path& file) {
    return app.Launcher().RunProgram(command, file) && app.Doc().IsNoteLoaded();
}

/// The copy becomes the object's own file, or goes.
bool InsertEditedSample(CKrwriteApp& app, const Path& file, InsertAs as) {
    const bool inserted = InsertFile(app, file, as);
    if (!app.Doc().Objects().Files().Holds(file)) {
        RemoveFile(file).Ignore();
    }
    return inserted;
}

void RunObjectTool(CKrwriteApp& app, const MenuTool& tool) {
    QGuiApplication::inputMethod()->commit();
    const Sjis extension = tool.extension.Upper();
    const CellKind kind = MediaKindOf(extension);
    const Path file = RequireRoomFor(app, kind) ? CreateFromSample(app, extension, kind) : Path();
    if (file.empty() || !RunTool(app, tool.command, file)) {
        return;
    }
    if (IsFile(file)) {
        InsertEditedSample(app, file, InsertAs::Button);
    } else {
        app.Tell().CallTeacher(app.Tell().Text(MessageId::CannotRunTool, tool.command, file));
    }
}

}  // namespace

void LoadObjectTools(CKrwriteApp& app) {
    const std::vector<MenuTool> tools = ReadMenuTools(app.Env().desk.Now());
    if (tools.empty()) {
        return;
    }
    QMenu& menu = app.Commands().Menu(Command::MediaMenu);
    menu.addSeparator();
    for (const MenuTool& tool : tools) {
        menu.addAction(ToQt(tool.name), &menu, [&app, tool] { RunObjectTool(app, tool); });
    }
}

std::optional<Path> RunChooserTool(CKrwriteApp& app, const ObjectTool& tool) {
    const bool picture =
        choosers::KindOfFile(Path("A" + tool.extension), choosers::kEditorFolderOptions) == choosers::FileKind::Picture;
    const std::optional<CellKind> kind = tool.forBackgroundMusic ? std::nullopt
                                         : picture               ? std::optional(CellKind::Picture)
                                                                 : std::optional(MediaKindOf(tool.extension));
    if (kind && !RequireRoomFor(app, *kind)) {
        return std::nullopt;
    }
    const Path file = CreateFromSample(app, tool.extension, kind);
    if (file.empty() || !RunTool(app, tool.command, file)) {
        return std::nullopt;
    }
    if (IsStillTheSample(app, file)) {
        RemoveFile(file).Ignore();
        return std::nullopt;
    }
    const InsertAs as = file.HasExtension(".TXT") ? InsertAs::Button : InsertAs::ItsKind;
    return tool.forBackgroundMusic || InsertEditedSample(app, file, as) ? std::optional(file) : std::nullopt;
}

bool PlaceEditedPicture(CKrwriteApp& app) {
    const DeskSettings& desk = app.Env().desk.Now();
    const std::vector<MenuTool> tools = ReadMenuTools(desk);
    if (!desk.editer.bakGrEditer || tools.empty()) {
        return false;
    }
    CKrwriteDoc& document = app.Doc();
    ObjectFiles& files = document.Objects().Files();
    const Path stored = files.Drawing();
    auto tool = std::ranges::find(tools, stored.Extension(), &MenuTool::extension);
    if (tool == tools.end()) {
        tool = tools.begin();
        const auto convert = [&](const Path& to) {
            return SaveDrawing(document.Drawing().Image(), to, desk.editer, app.Tools().Colors().All(), stored);
        };
        if (!files.Replace(StoreFile::Drawing, tool->extension, convert)) {
            return true;
        }
    }
    const Path file = files.Drawing();
    const Bytes before = ReadFile(file).ValueOr({});
    if (RunTool(app, tool->command, file) && ReadFile(file).ValueOr({}) != before) {
        document.SetModifiedFlag();
        document.ShowPage(document.GetCurrentPage());
    }
    return true;
}

}  // namespace kuralim::editor
