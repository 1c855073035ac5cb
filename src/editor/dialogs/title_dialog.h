#pragma once

#include <QDialog>
#include <optional>

#include "editor/core/messages/messages.h"

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::editor {

class CNoteTitleDlg : public QDialog {
public:
    CNoteTitleDlg(const Messages& messages, const Sjis& title);

    /// Offers the button that shows and hides `palette`, a tool window. While the dialog runs the palette belongs to
    /// it, and so stays usable; the caller sends its symbols to `TypeSymbol`.
    void SetSymbolPalette(QWidget* palette);
    void TypeSymbol(const Sjis& symbol);

    /// Never an empty title.
    std::optional<Sjis> Run();

    void accept() override;

private:
    const Messages& m_messages;
    desktop::EntryField* m_title;
    QPushButton* m_symbolButton;
    QWidget* m_palette = nullptr;
};

}  // namespace kuralim::editor
