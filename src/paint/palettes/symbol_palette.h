#pragma once

#include <functional>

#include "formats/desk_settings.h"
#include "paint/palettes/palette_window.h"
#include "paint/palettes/symbol_pages.h"

class QHBoxLayout;
class QToolButton;

namespace kuralim::paint {

/// The strip of symbols along the bottom of the editor's frame. It follows the frame by itself, and types a chosen
/// symbol into its target the way an input method does.
class CSymbolPaletteDlg : public PaletteWindow {
public:
    /// `settings` is KRDESKCL.INI. The frame owns the palette and is its first target.
    CSymbolPaletteDlg(QWidget& frame, const DeskSettings& settings);

    void SetSymbols(const Sjis& symbols);
    bool HasSymbols() const { return !m_symbols.empty(); }
    /// A target in a modal dialog keeps the palette usable while that is open.
    void SetTarget(QWidget& target);

    /// Shows or hides it, and remembers which. `hide()` hides it without remembering.
    void Show(bool shown);
    void Toggle() { Show(!m_shown); }
    /// As last remembered.
    void ShowAgain() { Show(m_shown); }
    bool IsVisible() const { return m_shown; }
    /// Runs after each Show.
    std::function<void(bool shown)> onShown;

protected:
    void OnCloseRequest() override { Show(false); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DockToParent();
    void FillList();
    void ShowPage();
    void Choose(const QString& symbol);

    Sjis m_symbols;
    bool m_wraps;
    bool m_shown = false;
    QPointer<QWidget> m_target;
    SymbolPages m_pages;
    QHBoxLayout* m_row;
    std::vector<QToolButton*> m_cells;
};

}  // namespace kuralim::paint
