#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QListView;
class QPainter;
class QWidget;

// The look that all programs share; assets/README.md has the drawing rules and the list of pictures.
// A picture is named by area and file, "common/ok", or by its resource path, ":/common/ok.svg".
namespace kuralim::desktop {

namespace colour {
inline constexpr QColor kPaper{0xFF, 0xFB, 0xF0};
inline constexpr QColor kInk{0x4A, 0x3B, 0x32};
inline constexpr QColor kFaintInk{0x9A, 0x8F, 0x82};
inline constexpr QColor kCream{0xFF, 0xF1, 0xD0};
inline constexpr QColor kLine{0xD9, 0xC7, 0xA3};
inline constexpr QColor kAccent{0x1B, 0x80, 0x7A};  ///< Selection and focus; dark enough for white text.
inline constexpr QColor kTeal{0x2F, 0xA8, 0xA0};
inline constexpr QColor kOrange{0xF5, 0x9E, 0x3C};
inline constexpr QColor kYellow{0xFF, 0xD5, 0x4F};
inline constexpr QColor kRed{0xEF, 0x5B, 0x4C};
inline constexpr QColor kPink{0xF9, 0xA8, 0xB4};
inline constexpr QColor kGreen{0x5D, 0xB7, 0x61};
inline constexpr QColor kLeaf{0xBF, 0xE5, 0xA8};
inline constexpr QColor kBlue{0x4A, 0x9B, 0xE0};
inline constexpr QColor kSky{0xBF, 0xE3, 0xF7};
inline constexpr QColor kViolet{0x9B, 0x7B, 0xD4};
inline constexpr QColor kGrey{0xC9, 0xC4, 0xBA};
}  // namespace colour

/// Gives the running application its style, palette, font, style sheet and window icon.
void ApplyLook();

/// An icon that is drawn afresh for every size and screen scale, and faded when disabled.
QIcon PictureIcon(const QString& name);
/// The picture fitted into `size`, at the screen's scale. Cached.
QPixmap PicturePixmap(const QString& name, QSize size);
/// Draws the picture centred in `area` with its proportions kept, at the resolution of the painter's device.
void DrawPicture(QPainter& painter, const QString& name, const QRectF& area);
QLabel* PictureLabel(const QString& name, QSize size, QWidget* parent = nullptr);

/// Text styles of the style sheet.
enum class TextRole {
    Title,    ///< The large heading of a screen.
    Heading,  ///< A bold line above a group.
    Guide,    ///< The mascot's advice, in a white balloon.
    Small,    ///< Small print.
};
/// A label of plain text, never mark-up.
QLabel* TextLabel(const QString& text, TextRole role, QWidget* parent = nullptr);

/// A drop-down list that screen readers announce as `label`; Qt itself names one by its current text only.
QComboBox* DropDownList(const QString& label, QWidget* parent = nullptr);

/// A push button with a picture. Its text is also its accessible name.
class PictureButton : public QPushButton {
public:
    enum class Layout {
        Beside,       ///< A small picture left of the text.
        Above,        ///< A large picture above the text, which may hold line breaks.
        PictureOnly,  ///< The text is the tool tip.
    };

    PictureButton(const QString& text, const QString& picture, Layout layout = Layout::Beside,
                  QWidget* parent = nullptr);

    /// `setIconSize` changes the picture's size.
    void SetPicture(const QString& picture);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize TextSize() const;

    Layout m_layout;
    bool m_reachedByTab = false;
};

/// Makes a list a grid of equal cells, just large enough to show so many of them, that scrolls by rows.
void MakeGrid(QListView& list, QSize cell, int columns, int rows);

/// The bottom row of a dialog. Further controls go in at the left with `row->insertWidget(0, ...)`.
struct DialogButtons {
    QBoxLayout* row = nullptr;
    PictureButton* ok = nullptr;
    PictureButton* cancel = nullptr;
};

/// Appends a default button that calls the dialog's `accept` and, unless `cancelText` is empty, one that calls
/// `reject`.
DialogButtons AddDialogButtons(QDialog& dialog, QBoxLayout& layout, const QString& okText,
                               const QString& cancelText = "やめる");

/// The same row at the top of `layout`, for the dialogs that show a strip of pages below their buttons: the default
/// button stands 4 pixels left of "やめる", both at the right end of the strip. The row has no spacing of its own, so
/// a further button goes in with its own gap, `row->insertSpacing(1, 64); row->insertWidget(1, button)`, and a text
/// at the strip's left edge with `row->insertWidget(0, text, 0, Qt::AlignVCenter)`.
DialogButtons AddDialogButtonsAboveStrip(QDialog& dialog, QBoxLayout& layout, const QString& okText);

}  // namespace kuralim::desktop
