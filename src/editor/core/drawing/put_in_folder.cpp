#include "editor/core/drawing/put_in_folder.h"

#include "choosers/put_dialogs.h"
#include "editor/core/krwrite_app.h"

namespace kuralim::editor {
namespace {

/// At the zoom it is shown in, less its last row and column.
QImage WholePage(CKrwriteView& view) {
    const QImage shown = view.GetPageBitmap().scaled(QSize(kPageWidth, kPageHeight) * view.GetZoom(),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shown.copy({{}, QSize(kPageWidth - 1, kPageHeight - 1) * view.GetZoom()});
}

}  // namespace

Result<Path> PutInFolder(CKrwriteApp& app, choosers::FolderKind target) {
    std::optional<paint::KeyedPicture> picture = app.Tools().TakeSelection();
    if (!picture) {
        const Path music = app.Doc().Objects().Files().Music();
        const choosers::PutOffer offer{.target = target, .music = !music.empty(), .screenImage = true, .drawing = true};
        switch (choosers::CFolderWhatDlg(app.Tell().Words(), &app.Frame(), offer).Run()) {
        case choosers::PutWhat::Nothing: return Path();
        case choosers::PutWhat::BackgroundMusic: return music;
        case choosers::PutWhat::ScreenImage: picture = paint::KeyedPicture{WholePage(app.View())}; break;
        }
    }
    return paint::SavePictureAs(*picture, app.Env().paths.TempFolder, app.Env().ClientIni());
}

}  // namespace kuralim::editor
