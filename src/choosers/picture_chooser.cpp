#include "choosers/picture_chooser.h"

#include <QBoxLayout>
#include <QLabel>

#include "choosers/thumbnail_list.h"
#include "desktop/screen_fit.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {
namespace {

FileFilter FilterOf(CPictureChooserDlg::Mode mode) {
    return mode == CPictureChooserDlg::Mode::Text ? FileFilter::Texts : FileFilter::Pictures;
}

CThumbListBox* MakeList(FileFilter filter) {
    auto* list = new CThumbListBox("ファイル");
    list->SetMode(filter);
    return list;
}

}  // namespace

CPictureChooserDlg::CPictureChooserDlg(FolderHost& host, QWidget* parent, Mode mode)
    : ChooserDialog(host, parent, ChooserKind::Pictures, MakeList(FilterOf(mode))) {
    setWindowTitle(mode == Mode::Text ? "どの文を入れる？" : "どの絵・写真にする？");
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFilter(FilterOf(mode));
    if (mode == Mode::Stamp) {
        SetOffersScanner(true);
        QLabel* hint = desktop::PictureLabel("common/bulb", {28, 28});
        hint->setAccessibleName("ヒント");
        hint->setToolTip(ToQt(host.Words().Text(MessageId::TipTurnStamp)));
        ButtonRow().insertWidget(1, hint);
    }
    FitScreen();
}

void CPictureChooserDlg::FitScreen() {
    // Not shown yet, a dialog is on its parent's screen. The whole screen, not the editor's window: its cells grow.
    const QSize room = desktop::ScreenRoom(parentWidget() ? *parentWidget() : static_cast<QWidget&>(*this));
    auto& list = static_cast<CThumbListBox&>(List());
    const QSize around = sizeHint() - list.size();
    list.FitInto(room - around);
    layout()->invalidate();
}

}  // namespace kuralim::choosers
