#include "client/drawing/paint_editor.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>

#include "base/files.h"
#include "base/places.h"
#include "choosers/clipboard_viewer.h"
#include "choosers/organizer_dialog.h"
#include "choosers/picture_chooser.h"
#include "choosers/put_dialogs.h"
#include "client/drawing/drawing_bar.h"
#include "client/drawing/map_saving.h"
#include "client/map/background.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/state/client_state.h"
#include "desktop/application.h"
#include "desktop/hints.h"
#include "pictures/qt_text.h"
#include "pictures/stamp_picture.h"

namespace kuralim::client {
namespace {

using choosers::CPictureChooserDlg;

/// The program that drops a file may still be writing it.
constexpr int kDropTries = 8;
constexpr std::chrono::milliseconds kDropPause{384};

enum class Finish { GoOn, Save, Discard };

Finish AskHowToFinish(QWidget* parent, const ClientState& state) {
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        CAskDlg question(parent, state.ConfirmCaption(), "書くのを終わります。本当にいいの？");
        question.SetHint(ToQt(state.Word("「Ctrl」キーをおしながら「はい」をえらぶと\n書かずに終われるよ",
                                         "「Ctrl」キーをおしながら「はい」を選ぶと\n書かずに終われるよ")));
        if (!question.Ask()) {
            return Finish::GoOn;
        }
        if (!question.CtrlHeld()) {
            return Finish::Save;
        }
    }
    return CAskDlg(parent, state.ConfirmCaption(), "保存しないで終わります。本当にいいの？").Ask() ? Finish::Discard
                                                                                                   : Finish::GoOn;
}

}  // namespace

DrawingBoardFactory DrawingBoards() {
    return [lastChoices = std::make_shared<CPaintEditor::LastChoices>()](const DrawingSurface& surface) {
        return std::make_unique<CPaintEditor>(surface, lastChoices);
    };
}

CPaintEditor::CPaintEditor(const DrawingSurface& surface, std::shared_ptr<LastChoices> lastChoices)
    : m_surface(surface),
      m_lastChoices(std::move(lastChoices)),
      m_words(surface.state.settings.system.school, ClientWording::Use::Board),
      m_folders(surface.state, ClientWording::Use::Board),
      m_undo(TempFolder()),
      m_canvas(*this, paint::PaintOptions::ForClient()) {
    m_dropRetry.setSingleShot(true);
}

CPaintEditor::~CPaintEditor() {
    m_undo.Clear();
    // Also what a crash has left.
    for (const Sjis& pattern : {Sjis("SUD????.*"), Sjis("KNF????.*")}) {
        for (const FileInfo& file : ListFiles(TempFolder(), pattern)) {
            RemoveFile(file.path).Ignore();
        }
    }
}

QWidget* CPaintEditor::NewBar() {
    m_bar = new DrawingBar(*this);
    return m_bar;
}

void CPaintEditor::BeginDrawing() {
    m_cleared = false;
    m_canvas.SetModified(false);
    m_canvas.ClearUndo();
    m_canvas.Create();
    m_canvas.Choices() = m_lastChoices->value_or(m_canvas.Choices());
    m_surface.widget.setAcceptDrops(true);
    m_surface.widget.installEventFilter(this);
}

void CPaintEditor::FinishDrawing() {
    if (m_canvas.IsModified() || m_cleared) {
        const Finish finish = AskHowToFinish(Window(), m_surface.state);
        if (finish == Finish::GoOn) {
            return;
        }
        m_canvas.EndFloatingTool();
        if (finish == Finish::Discard) {
            m_surface.background.Revert();
        } else if (!Save()) {
            return;
        }
    }
    EndDrawing();
}

bool CPaintEditor::Save() {
    const SaveOutcome outcome = [this] {
        const desktop::WaitCursor wait;
        ServerLink& link = m_surface.state.link;
        if (!m_canvas.IsModified()) {
            return DeleteMapPicture(link, m_surface.background);
        }
        return SaveMapPicture(link, m_surface.background, m_canvas.Colors().All());
    }();
    if (!outcome.message.empty()) {
        ShowMessage(outcome.message);
    }
    return outcome.saved;
}

void CPaintEditor::EndDrawing() {
    m_dropRetry.stop();
    m_surface.widget.removeEventFilter(this);
    m_surface.widget.setAcceptDrops(false);
    m_canvas.Destroy();
    *m_lastChoices = m_canvas.Choices();
    m_surface.drawingEnded();
}

void CPaintEditor::ViewClipboard() {
    choosers::CClipboardViewDlg(Window()).Run();
}

void CPaintEditor::CopyToFolder(choosers::FolderKind target) {
    std::optional<paint::KeyedPicture> picture = m_canvas.TakeSelection();
    if (!picture) {
        const choosers::PutOffer offer{.target = target, .screenImage = true, .drawing = true, .asksOutright = true};
        if (choosers::CFolderWhatDlg(m_words, Window(), offer).Run() == choosers::PutWhat::Nothing) {
            return;
        }
        const QImage whole = Drawing().copy(Drawing().rect().adjusted(0, 0, -1, -1));
        picture = paint::KeyedPicture{whole, pictures::kNoColor, m_canvas.Colors().All()};
    }
    m_folders.PutPicture(Window(), target, *picture);
}

void CPaintEditor::OrganizeFolder(choosers::FolderKind kind) {
    ClientFolders folders(m_surface.state, ClientWording::Use::Organizer);
    choosers::CFolderOrganizerDlg(folders, Window(), kind).Run();
}

void CPaintEditor::SetBackgroundPicture() {
    CPictureChooserDlg chooser(m_folders, Window(), CPictureChooserDlg::Mode::Picture);
    pictures::CStampPicture picture(Desk().Now().drawing.ddbLimit,
                                    [this] { ShowMessage(pictures::kStampTooLargeText); });
    if (chooser.Run() != choosers::Choice::File || !picture.Open(chooser.GetChosenFile())) {
        return;
    }
    m_canvas.EndFloatingTool();
    m_canvas.PushUndo();
    picture.Draw(Drawing(), {}, {.background = pictures::StampBackground::KeepKey});
    m_canvas.SetModified(true);
    m_surface.widget.update();
}

void CPaintEditor::ClearBackground() {
    if (!m_folders.AskYesNo(Window(), "バックを全部消します。本当にいいの？")) {
        return;
    }
    m_canvas.EndFloatingTool();
    m_canvas.PushUndo();
    Drawing().fill(Qt::white);
    m_canvas.SetModified(false);
    m_cleared = true;
    m_surface.widget.update();
}

bool CPaintEditor::eventFilter(QObject* /*watched*/, QEvent* event) {
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: m_canvas.OnButtonDown(mouse->button(), mouse->pos(), mouse->modifiers()); break;
    case QEvent::MouseMove: m_canvas.OnMouseMove(mouse->pos(), mouse->modifiers()); break;
    case QEvent::MouseButtonRelease: m_canvas.OnButtonUp(mouse->pos()); break;
    case QEvent::Leave: m_canvas.OnMouseLeave(); return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: TakeDrop(*static_cast<QDropEvent*>(event)); return true;
    default: return false;
    }
    event->accept();
    return true;
}

void CPaintEditor::TakeDrop(QDropEvent& drop) {
    const QUrl first = drop.mimeData()->urls().value(0);
    drop.setDropAction(Qt::CopyAction);
    drop.setAccepted(first.isLocalFile());
    if (drop.isAccepted() && drop.type() == QEvent::Drop) {
        DropFile(ToPath(first.toLocalFile()), drop.position().toPoint(), kDropTries);
    }
}

void CPaintEditor::DropFile(const Path& file, QPoint point, int triesLeft) {
    m_dropRetry.disconnect(this);
    if (IsFile(file) && !ReadFile(file, 1).ValueOr({}).empty()) {
        m_canvas.OnDropFiles(file, point);
        Window()->activateWindow();
    } else if (triesLeft > 1) {
        connect(&m_dropRetry, &QTimer::timeout, this, [=, this] { DropFile(Path(file), point, triesLeft - 1); });
        m_dropRetry.start(kDropPause);
    }
}

QWidget* CPaintEditor::Window() const {
    return m_surface.widget.window();
}

QImage& CPaintEditor::Drawing() {
    return m_surface.background.Picture();
}

void CPaintEditor::UndoAvailable(bool available) {
    if (m_bar) {
        m_bar->EnableUndoButton(available);
    }
}

void CPaintEditor::ColorPaletteShown(bool shown) {
    if (m_bar) {
        m_bar->SetColorPaletteShown(shown);
    }
}

paint::PictureChoice CPaintEditor::ChoosePicture() {
    using Kind = paint::PictureChoice::Kind;
    CPictureChooserDlg chooser(m_folders, Window(), CPictureChooserDlg::Mode::Stamp);
    switch (chooser.Run()) {
    case choosers::Choice::File: return {Kind::File, chooser.GetChosenFile()};
    case choosers::Choice::Scanner: return {Kind::Scanner, {}};
    default: return {};
    }
}

void CPaintEditor::ShowMessage(const Sjis& text) {
    QWidget* dialog = QApplication::activeModalWidget();
    m_folders.ShowNotice(dialog != nullptr ? dialog : Window(), choosers::NoticeKind::Plain, text);
}

void CPaintEditor::ShowRangeHint() {
    CHintDlg hint(Window(), "ヒント", "はん囲をドラッグしてから、このボタンをえらぼう。");
    desktop::ExplainDragging(hint);
    desktop::PointAtSelectionTool(hint);
    hint.Run();
}

const DeskSettingsSource& CPaintEditor::Desk() const {
    return m_surface.state.desk;
}

}  // namespace kuralim::client
