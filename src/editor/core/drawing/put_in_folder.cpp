#include "editor/core/drawing/put_in_folder.h"

#include "editor/core/krwrite_app.h"

namespace kuralim::editor {
namespace {

/// At the zoom it is shown in.
QImage WholePage(CKrwriteView& view, QSize size) {
    const QImage shown = view.GetPageBitmap().scaled(QSize(kPageWidth, kPageHeight) * view.GetZoom(),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shown.copy({{}, size * view.GetZoom()});
}

Result<Path> SaveInTemp(CKrwriteApp& app, const paint::KeyedPicture& picture) {
    return paint::SavePictureAs(picture, app.Env().paths.TempFolder, app.Env().desk.Now());
}

}  // namespace

Result<Path> ChoosePageItem(CKrwriteApp& app, const choosers::PutOffer& offer, QSize size) {
    switch (choosers::CFolderWhatDlg(app.Tell().Words(), &app.Frame(), offer).Run()) {
    case choosers::PutWhat::BackgroundMusic: return app.Doc().Objects().Files().Music();
    case choosers::PutWhat::ScreenImage:
        return SaveInTemp(app, {WholePage(app.View(), size), pictures::kNoColor, app.Tools().Colors().All()});
    case choosers::PutWhat::Nothing: break;
    }
    return Path();
}

Result<Path> PutInFolder(CKrwriteApp& app, choosers::FolderKind target) {
    if (const std::optional<paint::KeyedPicture> picture = app.Tools().TakeSelection()) {
        return SaveInTemp(app, *picture);
    }
    const bool hasMusic = !app.Doc().Objects().Files().Music().empty();
    return ChoosePageItem(app, {.target = target, .music = hasMusic, .screenImage = true, .drawing = true},
                          {kPageWidth - 1, kPageHeight - 1});
}

}  // namespace kuralim::editor
