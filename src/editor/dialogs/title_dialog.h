#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "editor/messages/messages.h"

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::editor {

class CNoteTitleDlg : public QDialog {
public:
    CNoteTitleDlg(const Messages& messages, const Sjis& title);

    /// Shows the button that calls `togglePalette`.
    void OfferSymbols(std::function<void()> togglePalette);
    /// Where the symbol palette types.
    QWidget& TitleField();

    /// Never an empty title.
    std::optional<Sjis> Run();

    void accept() override;
    void done(int result) override;

private:
    const Messages& m_messages;
    desktop::EntryField* m_title;
    QPushButton* m_symbolButton;
};

}  // namespace kuralim::editor
