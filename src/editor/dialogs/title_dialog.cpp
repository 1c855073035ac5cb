#include "editor/dialogs/title_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "desktop/entry_field.h"
#include "desktop/input_method.h"
#include "desktop/look.h"
#include "imaging/pictures/qt_text.h"

namespace kuralim::editor {
namespace {

constexpr int kMostCharacters = 38;
/// What the note's header holds.
constexpr std::size_t kMostBytes = 63;
constexpr int kFieldWidth = 420;

void HandOver(QWidget& window, QWidget* owner) {
    const bool shown = window.isVisible();
    const QPoint place = window.pos();
    window.setParent(owner, window.windowFlags());
    window.move(place);
    window.setVisible(shown);
}

}  // namespace

CNoteTitleDlg::CNoteTitleDlg(const Messages& messages, const Sjis& title)
    : QDialog(messages.Parent()),
      m_messages(messages),
      m_title(new desktop::EntryField("題名", kMostBytes)),
      m_symbolButton(
          new desktop::PictureButton("記号", "choosers/symbols", desktop::PictureButton::Layout::PictureOnly)) {
    setWindowTitle("新しいノートの題名は？");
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
    layout->addLayout(row);
    desktop::AddDialogButtons(*this, *layout, "次へ");

    m_symbolButton->hide();
    connect(m_symbolButton, &QPushButton::clicked, this, [this] {
        m_palette->setVisible(!m_palette->isVisible());
        activateWindow();
        m_title->setFocus();
    });
}

void CNoteTitleDlg::SetSymbolPalette(QWidget* palette) {
    m_palette = palette;
    m_symbolButton->setVisible(palette != nullptr);
}

void CNoteTitleDlg::TypeSymbol(const Sjis& symbol) {
    m_title->insert(ToQt(symbol));
    activateWindow();
    m_title->setFocus();
}

std::optional<Sjis> CNoteTitleDlg::Run() {
    const desktop::ImeState ime(desktop::IsImeOpen());
    QWidget* paletteOwner = m_palette != nullptr ? m_palette->parentWidget() : nullptr;
    if (m_palette != nullptr) {
        HandOver(*m_palette, this);
    }
    const bool accepted = exec() == Accepted;
    if (m_palette != nullptr) {
        HandOver(*m_palette, paletteOwner);
    }
    return accepted ? std::optional(m_title->Value()) : std::nullopt;
}

void CNoteTitleDlg::accept() {
    if (m_title->Value().empty()) {
        m_messages.Confirm(MessageId::EnterNoteTitle);
        m_title->setFocus();
    } else {
        QDialog::accept();
    }
}

}  // namespace kuralim::editor
