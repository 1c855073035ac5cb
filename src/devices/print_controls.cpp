#include "devices/print_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <array>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "devices/print_server.h"
#include "devices/printer.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

constexpr int kMostCopies = 32676;
constexpr QSize kLayoutPictureSize(72, 72);

struct LayoutFacts {
    const char* label;
    const char* picture;
    QSize grid;
    QPageLayout::Orientation orientation;
};

/// In the order of SheetLayout.
constexpr auto kLayouts = std::to_array<LayoutFacts>({
    {"横に1枚", "print/landscape_1", {1, 1}, QPageLayout::Landscape},
    {"横に4枚", "print/landscape_4", {2, 2}, QPageLayout::Landscape},
    {"縦に1枚", "print/portrait_1", {1, 1}, QPageLayout::Portrait},
    {"縦に2枚", "print/portrait_2", {1, 2}, QPageLayout::Portrait},
    {"縦に8枚", "print/portrait_8", {2, 4}, QPageLayout::Portrait},
});

const LayoutFacts& FactsOf(SheetLayout layout) {
    return kLayouts[static_cast<std::size_t>(layout)];
}

/// A radio button's picture, which can be clicked like its text.
class ButtonPicture : public QLabel {
public:
    ButtonPicture(const QString& picture, QAbstractButton& button) : m_button(button) {
        setPixmap(PicturePixmap(picture, kLayoutPictureSize));
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_button.click(); }

private:
    QAbstractButton& m_button;
};

}  // namespace

QSize GridOf(SheetLayout layout) {
    return FactsOf(layout).grid;
}

int PagesPerSheet(SheetLayout layout) {
    return GridOf(layout).width() * GridOf(layout).height();
}

QPageLayout::Orientation OrientationOf(SheetLayout layout) {
    return FactsOf(layout).orientation;
}

SheetLayoutChooser::SheetLayoutChooser(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    auto* grid = new QGridLayout(this);
    for (int index = 0; index < std::ssize(kLayouts); ++index) {
        auto* button = new QRadioButton(kLayouts[index].label);
        m_buttons.addButton(button, index);
        grid->addWidget(new ButtonPicture(kLayouts[index].picture, *button), 0, index, Qt::AlignHCenter);
        grid->addWidget(button, 1, index, Qt::AlignHCenter);
    }
    Button(SheetLayout::OneLandscape).setChecked(true);
}

PrintInformationGroup::PrintInformationGroup(std::initializer_list<QCheckBox*> boxes, QWidget* parent)
    : QGroupBox("一緒に印刷する情報", parent),
      m_remark(TextLabel("※用紙がB5版より小さいときは印刷されません", TextRole::Small)) {
    auto* grid = new QGridLayout(this);
    int index = 0;
    for (QCheckBox* box : boxes) {
        grid->addWidget(box, index / 2, index % 2);
        ++index;
    }
    grid->addWidget(m_remark, (index + 1) / 2, 0, 1, 2);
}

CopiesField::CopiesField(const QString& label, QWidget* parent) : QSpinBox(parent) {
    setAccessibleName(label);
    setRange(1, kMostCopies);
}

QValidator::State CopiesField::validate(QString& input, int& position) const {
    if (input.isEmpty()) {
        return QValidator::Intermediate;
    }
    input = QString::number(std::clamp(ToSjis(input).ToInt(), minimum(), maximum()));
    position = std::min(position, static_cast<int>(input.size()));
    return QValidator::Acceptable;
}

PrinterRow::PrinterRow(const QString& label, QPrinter& printer, QWidget* parent)
    : QWidget(parent),
      m_printer(printer),
      m_name(new QLineEdit(printer.printerName())),
      m_copies(new CopiesField("印刷の部数")) {
    m_name->setAccessibleName(label);
    m_name->setReadOnly(true);
    auto* setup = new PictureButton("ﾌﾟﾘﾝﾀの設定", "common/settings");
    setup->setAutoDefault(false);
    connect(setup, &QPushButton::clicked, this, &PrinterRow::OnPrinterSetup);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->addWidget(new QLabel(label));
    row->addWidget(m_name, 1);
    row->addWidget(setup);
    row->addSpacing(12);
    row->addWidget(new QLabel("印刷の部数"));
    row->addWidget(m_copies);
}

void PrinterRow::OnPrinterSetup() {
    // Qt's dialog lists the printers, and would wait for a silent print server with the window thread.
    switch (AskPrintServer()) {
    case PrintServerAnswer::Silent: return ShowMessage(this, "確認", kPrinterDoesNotAnswer);
    case PrintServerAnswer::NoMemory: return TellPrintingLackOfMemory(this);
    case PrintServerAnswer::Yes:
    case PrintServerAnswer::NoSuchQueue:
    case PrintServerAnswer::NotRunning: break;
    }
    m_printer.setCopyCount(Copies());
    const bool answered = DlgCommonPrintDlgC(m_printer, this).exec() == QDialog::Accepted;
    // Cancelled, the printer is as it was, unless the print server fell silent after another queue was picked.
    m_name->setText(m_printer.printerName());
    if (answered) {
        m_copies->setValue(m_printer.copyCount());
    }
}

}  // namespace kuralim::desktop
