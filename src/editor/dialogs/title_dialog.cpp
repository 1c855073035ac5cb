#include "editor/dialogs/title_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

#include "desktop/entry_field.h"
#include "desktop/input_method.h"
#include "desktop/look.h"

namespace kuralim::editor {
namespace {

constexpr int kMostCharacters = 38;
/// What the note's header holds.
constexpr std::size_t kMostBytes = 63;
constexpr int kFieldWidth = 420;
/// A window manager keeps a new window in the back while the user has just typed or clicked elsewhere; after this
/// long it lets the window come forward.
constexpr int kFocusRetryMs = 700;

}  // namespace

CNoteTitleDlg::CNoteTitleDlg(const Messages& messages, const Sjis& title)
    : QDialog(messages.Parent()),
      m_messages(messages),
      m_title(new desktop::EntryField("題名", kMostBytes)),
      m_symbolButton(
          new desktop::PictureButton("記号", "choosers/symbols", desktop::PictureButton::Layout::PictureOnly)) {
    const QString question = "新しいノートの題名は？";
    setWindowTitle(question);
    m_title->SetValue(title);
    m_title->setMaxLength(std::max(kMostCharacters, static_cast<int>(m_title->text().size())));
    m_title->setMinimumWidth(kFieldWidth);
    m_title->selectAll();

    auto* row = new QHBoxLayout;
    row->addWidget(desktop::PictureLabel("common/write", {48, 48}));
    row->addWidget(m_title);
    row->addWidget(m_symbolButton);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The question also stands in the dialog: a pupil may not read the title bar.
    layout->addWidget(desktop::TextLabel(question, desktop::TextRole::Heading));
    layout->addLayout(row);
    desktop::AddDialogButtons(*this, *layout, "次へ");

    m_symbolButton->hide();
}

void CNoteTitleDlg::OfferSymbols(std::function<void()> togglePalette) {
    m_symbolButton->show();
    connect(m_symbolButton, &QPushButton::clicked, this, [this, togglePalette = std::move(togglePalette)] {
        togglePalette();
        activateWindow();
        m_title->setFocus();
    });
}

QWidget& CNoteTitleDlg::TitleField() {
    return *m_title;
}

std::optional<Sjis> CNoteTitleDlg::Run() {
    const desktop::ImeState ime(desktop::IsImeOpen());
    // Asked as the editor opens, a moment after the click in the client that started it.
    QTimer::singleShot(kFocusRetryMs, this, [this] {
        if (isVisible() && !isActiveWindow()) {
            activateWindow();
        }
    });
    return exec() == Accepted ? std::optional(m_title->Value()) : std::nullopt;
}

void CNoteTitleDlg::accept() {
    if (m_title->Value().empty()) {
        m_messages.Confirm(MessageId::EnterNoteTitle);
        m_title->setFocus();
    } else {
        QDialog::accept();
    }
}

void CNoteTitleDlg::done(int result) {
    // Asked as the editor opens, before its window ever had the focus: the focus is handed to it while this dialog
    // still holds it, or the window manager gives it back to the program that started the editor.
    if (QWidget* owner = parentWidget(); owner != nullptr && isActiveWindow()) {
        owner->window()->activateWindow();
    }
    QDialog::done(result);
}

}  // namespace kuralim::editor
