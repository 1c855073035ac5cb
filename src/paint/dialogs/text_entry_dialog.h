#pragma once

#include <QDialog>
#include <optional>

#include "paint/paint_host.h"
#include "paint/paint_options.h"
#include "paint/text_style.h"

class QCheckBox;
class QPlainTextEdit;

namespace kuralim::paint {

class CColorPaletteDlg;

/// Asks for the text tool's text, font and direction. The colour palette stays usable meanwhile.
class CTextEntryDlg : public QDialog {
public:
    CTextEntryDlg(PaintHost& host, const PaintOptions& options, CColorPaletteDlg& palette);

    /// Nothing when cancelled; the text is never empty.
    std::optional<TextStyle> Run(const TextStyle& start);

    void accept() override;

private:
    class CFontSampleButton;

    QLayout* MakeCheckBoxes();
    void OnFontButton();
    void ShowStyle();

    PaintHost& m_host;
    bool m_switchesInputMethod;
    CColorPaletteDlg& m_palette;
    TextStyle m_style;
    QPlainTextEdit* m_edit;
    CFontSampleButton* m_sample;
    /// Each with the part of m_style that it shows.
    std::vector<std::pair<QCheckBox*, bool*>> m_checks;
};

}  // namespace kuralim::paint
