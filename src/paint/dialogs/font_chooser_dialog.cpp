#include "paint/dialogs/font_chooser_dialog.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPainter>

#include "desktop/look.h"
#include "paint/palettes/color_palette.h"
#include "pictures/qt_text.h"

namespace kuralim::paint {
namespace {

/// The largest of the usual sizes just fits.
constexpr int kCellSide = 70;

void AddColorButton(QFontDialog& dialog, QColor& color) {
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QObject::connect(buttons->addButton("色", QDialogButtonBox::ResetRole), &QPushButton::clicked, &dialog, [&] {
            if (const QColor chosen = QColorDialog::getColor(color, &dialog); chosen.isValid()) {
                color = chosen;
            }
        });
    }
}

}  // namespace

CFontChooserDlg::CFontChooserDlg(QWidget& parent, PaintHost& host, CColorPaletteDlg& palette)
    : OptionDialog(host, "どのフォントにする？", "決めた", &parent), m_palette(palette) {}

void CFontChooserDlg::Run(TextFont& font) {
    const std::vector<TextFont> fonts = ReadFontList(m_host.Desk().Now());
    const auto sample = [fonts](QPainter& painter, const QRect& cell, const Numbers& index) {
        painter.setFont(fonts[index[0]].ToFont());
        SampleLetter(painter, cell);
        painter.setPen(desktop::colour::kLine);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    };
    SampleList& list = AddList({}, sample, OptionFault::NoFont, {6 * kCellSide + 30, 2 * kCellSide + 8});
    list.setFlow(QListView::LeftToRight);
    list.setWrapping(true);
    for (int index = 0; index < std::ssize(fonts); ++index) {
        QListWidgetItem& item = list.Add({index});
        item.setText(QString("%1,%2").arg(ToQt(fonts[index].face)).arg(fonts[index].points));
        item.setToolTip(item.text());
        item.setSizeHint({kCellSide, kCellSide});
        if (fonts[index].face.EqualsNoCase(font.face) && fonts[index].points == font.points) {
            list.setCurrentItem(&item);
        }
    }

    auto* other = new desktop::PictureButton("他のフォント", "common/text");
    other->setAutoDefault(false);
    m_buttonRow->insertWidget(0, other);
    connect(other, &QPushButton::clicked, this, [this, &font] {
        // The font is settled, so no sample is to replace it.
        if (OnOtherFont(font)) {
            reject();
        }
    });

    if (Confirmed()) {
        const TextFont& chosen = fonts[list.Selected()->front()];
        font.face = chosen.face;
        font.points = chosen.points;
        font.strikeOut = false;
    }
}

bool CFontChooserDlg::OnOtherFont(TextFont& font) {
    QFont current = font.ToFont();
    current.setPointSize(font.points);
    QFontDialog dialog(current, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QColor color(pictures::ToPixel(m_palette.GetDrawColor(Qt::LeftButton)));
    AddColorButton(dialog, color);
    if (dialog.exec() != Accepted) {
        return false;
    }
    const QFont chosen = dialog.selectedFont();
    font = {ToSjis(chosen.family()), chosen.pointSize(), chosen.bold(),
            chosen.italic(),         chosen.underline(), chosen.strikeOut()};
    m_palette.SetLeftColor(pictures::ToColor(color.rgb()));
    return true;
}

}  // namespace kuralim::paint
