#pragma once

#include <QDialog>
#include <chrono>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kuralim::desktop {

inline constexpr int kBoxOk = 1;
inline constexpr int kBoxCancel = 2;

/// The base of all message boxes: a picture, a text that wraps and grows with its length, and a row of buttons.
/// From the top: heading, text, added widgets, buttons, detail. Texts are plain, never mark-up.
class MascotBox : public QDialog {
public:
    /// `parent` may be null.
    MascotBox(QWidget* parent, const QString& caption, const QString& text);

    void SetText(const QString& text);
    /// Replaces the mascot by another picture of look.h, such as "mascot/ask"; an empty name removes the picture.
    void SetPicture(const QString& picture, QSize size = {72, 72});
    /// A bold line above the text, such as "コンピュータから先生へ：".
    void SetHeading(const QString& heading);
    /// A labelled part in smaller print at the bottom, for the administrator. An empty `detail` hides both.
    void SetDetail(const QString& label, const QString& detail);
    /// Shows a light bulb with `tip` as its tool tip; an empty tip hides it.
    void SetHint(const QString& tip);
    /// Puts a further control below the text. The box owns it.
    void AddWidget(QWidget* widget);

    /// Adds a button that ends the box with `result`. The first one added is the default.
    QPushButton* AddButton(const QString& text, int result);
    void SetDefaultButton(QPushButton* button);

    /// What Escape and the close box give, `kBoxCancel` at first. With none they do nothing.
    void SetEscapeResult(std::optional<int> result);
    /// An Enter key still held down from the screen before does not answer the box.
    void IgnoreHeldEnter();
    /// Makes the box a notice that ends with `kBoxCancel` after `time`, or at Enter or a click.
    void CloseAfter(std::chrono::milliseconds time);

    /// Shows the box modally and returns the chosen button's result.
    int Run();
    /// Ends the box as if the program had been told to end while it was open.
    void Interrupt();
    /// Interrupts every box that is open.
    static void InterruptAll();
    /// Whether Ctrl was down when the button was chosen.
    bool CtrlHeld() const { return m_ctrlHeld; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool IsIgnored(const QKeyEvent& key) const;
    /// Lets a text too long for the screen scroll, so that the buttons stay on it.
    void FitTextOnScreen();

    QLabel* m_picture;
    QLabel* m_heading;
    QLabel* m_text;
    QLabel* m_hint;
    QLabel* m_detailLabel;
    QLabel* m_detail;
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
    QPushButton* m_defaultButton = nullptr;
    std::optional<int> m_escapeResult = kBoxCancel;
    std::optional<std::chrono::milliseconds> m_noticeTime;
    bool m_ignoreHeldEnter = false;
    bool m_ctrlHeld = false;
    bool m_textScrolls = false;
};

/// The standard box, with the one button "OK".
void ShowMessage(QWidget* parent, const QString& caption, const QString& text);

/// The standard question. True for the first button; Escape counts as the second.
bool AskQuestion(QWidget* parent, const QString& caption, const QString& text, const QString& yes = "はい",
                 const QString& no = "いいえ");

}  // namespace kuralim::desktop
