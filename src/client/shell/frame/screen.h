#pragma once

#include <QDialog>
#include <functional>

#include "client/shell/frame/window_frame.h"
#include "client/shell/state/client_state.h"
#include "desktop/button_row_fit.h"
#include "desktop/look.h"
#include "desktop/window_link.h"

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kuralim::client {

/// The base of the full-size screens, which run modally with `exec`:
///
///     title bar
///     picture  [mode] [mode] [mode]                     [終わり]
///     + section ------------------------------------------------+
///     | [sub-mode] [sub-mode] [tool]                            |
///     | body                                                    |
///     +---------------------------------------------------------+
///     mascot  guide                                     [決めた]
///
/// The viewer and the editor find a screen by its caption.
class Screen : public QDialog {
protected:
    using Action = std::function<void()>;

    Screen(QWidget* parent, ClientState& state, const Sjis& caption, const QString& picture);

    // In each of the two rows the button that was clicked or checked last stays down.
    desktop::PictureButton* AddModeButton(const QString& text, const QString& picture, Action action);
    desktop::PictureButton* AddSubModeButton(const QString& text, const QString& picture, Action action);
    /// A plain button in the second row.
    desktop::PictureButton* AddToolButton(const QString& text, const QString& picture, Action action);
    /// A plain button before "決めた".
    desktop::PictureButton* AddBottomButton(const QString& text, const QString& picture, Action action);
    /// A plain button before "終わり", for the modes that hide that, so that the guide keeps its room.
    desktop::PictureButton* AddTopButton(const QString& text, const QString& picture, Action action);

    QVBoxLayout& Body() { return *m_body; }
    void SetSection(const Sjis& title);
    void SetGuide(const Sjis& text);
    void SetGuide(const Sjis& hiragana, const Sjis& kanji) { SetGuide(m_state.Word(hiragana, kanji)); }

    WindowFrame& Frame() { return *m_frame; }
    /// Everything below the title bar.
    QWidget& Contents() { return *m_contents; }
    /// The picture in the corner, which screens may make a button by giving it an action.
    QPushButton& Emblem() { return *m_emblem; }
    desktop::PictureButton& EndButton() { return *m_end; }
    desktop::PictureButton& DecideButton() { return *m_decide; }

    /// "決めた", or Enter when it is pressed anew.
    virtual void Decide() {}
    /// A command from the viewer or the editor. It may arrive while the screen shows a dialog. By default it goes
    /// on to the screen that opened this one, whose caption may be the same.
    virtual void OnCommand(const desktop::WindowCommand& command);

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    ClientState& m_state;

private:
    desktop::PictureButton* NewButton(const QString& text, const QString& picture, Action action);
    /// Tightens the buttons of the top and the bottom row where their words, or the guide, would not fit otherwise.
    void FitRows();
    void Receive(const desktop::WindowCommand& command);

    WindowFrame* m_frame;
    QWidget* m_contents;
    QPushButton* m_emblem;
    QGroupBox* m_section;
    QLabel* m_guide;
    QHBoxLayout* m_top;
    QHBoxLayout* m_modeRow;
    QHBoxLayout* m_toolRow;
    QHBoxLayout* m_bottomButtons;
    QHBoxLayout* m_bottomRow;
    QVBoxLayout* m_body;
    QButtonGroup* m_modes;
    QButtonGroup* m_subModes;
    desktop::PictureButton* m_end;
    desktop::PictureButton* m_decide;
    desktop::WindowLink m_windowLink;
    desktop::ButtonRowFit m_modeFit;
    desktop::ButtonRowFit m_bottomFit;
};

}  // namespace kuralim::client
