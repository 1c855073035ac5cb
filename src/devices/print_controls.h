#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QPageLayout>
#include <QSpinBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;

// The controls that the print settings of the viewer and of batch printing have in common.

namespace kuralim::desktop {

/// How note pages are arranged on a sheet.
enum class SheetLayout { OneLandscape, FourLandscape, OnePortrait, TwoPortrait, EightPortrait };

/// Columns as width, rows as height.
QSize GridOf(SheetLayout layout);
int PagesPerSheet(SheetLayout layout);
QPageLayout::Orientation OrientationOf(SheetLayout layout);

/// The five layouts as radio buttons with pictures. The first is chosen at the start.
class SheetLayoutChooser : public QGroupBox {
public:
    explicit SheetLayoutChooser(const QString& title, QWidget* parent = nullptr);

    SheetLayout Chosen() const { return static_cast<SheetLayout>(m_buttons.checkedId()); }
    QAbstractButton& Button(SheetLayout layout) const { return *m_buttons.button(static_cast<int>(layout)); }

private:
    QButtonGroup m_buttons;
};

/// The information printed with the pages: the boxes two to a row in the order given, and below them the remark that
/// paper smaller than B5 gets none of it.
class PrintInformationGroup : public QGroupBox {
public:
    explicit PrintInformationGroup(std::initializer_list<QCheckBox*> boxes, QWidget* parent = nullptr);

    QLabel& Remark() const { return *m_remark; }

private:
    QLabel* m_remark;
};

/// A number of copies, put right as it is typed: only its leading digits count, and it stays within 1 to 32,676.
class CopiesField : public QSpinBox {
public:
    explicit CopiesField(const QString& label, QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& position) const override;
};

/// The printer's name, the button that opens its setup, and the copies.
class PrinterRow : public QWidget {
public:
    PrinterRow(const QString& label, QPrinter& printer, QWidget* parent = nullptr);

    int Copies() const { return m_copies->value(); }

private:
    void OnPrinterSetup();

    QPrinter& m_printer;
    QLineEdit* m_name;
    CopiesField* m_copies;
};

}  // namespace kuralim::desktop
