#include "viewer/print/print_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include <QPrinter>
#include "desktop/look.h"
#include "viewer/dialogs/message_boxes.h"

namespace kuralim::viewer {
namespace {

/// Its arrows stay within the note; any number can be typed, and is checked when printing begins.
class PageField : public QSpinBox {
public:
    PageField(const QString& label, int pageCount) : m_pageCount(pageCount) {
        constexpr int kLargestTyped = 999;
        setAccessibleName(label);
        setRange(0, kLargestTyped);
        setValue(1);
    }

    void stepBy(int steps) override { setValue(std::clamp(value() + steps, 1, m_pageCount)); }

private:
    int m_pageCount;
};

QCheckBox* TickedBox(const QString& label) {
    auto* box = new QCheckBox(label);
    box->setChecked(true);
    return box;
}

}  // namespace

CPrintSettingDlg::CPrintSettingDlg(QWidget* parent, QPrinter& printer, const CKrbrowsDoc& document, int currentPage,
                                   int pageCount)
    : QDialog(parent), m_printer(printer), m_document(document), m_currentPage(currentPage), m_pageCount(pageCount) {
    setWindowTitle(document.messages.ToolTip(Command::Print, document.arguments.kind));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_printerRow = new desktop::PrinterRow("プリンタ", printer);
    layout->addWidget(m_printerRow);

    auto* groups = new QHBoxLayout;
    layout->addLayout(groups);
    groups->addWidget(MakePagesGroup());
    groups->addWidget(MakeInformationGroup());

    m_layout = new desktop::SheetLayoutChooser("用紙へのならべ方");
    layout->addWidget(m_layout);
    const desktop::DialogButtons buttons = desktop::AddDialogButtons(*this, *layout, "印刷する");
    buttons.ok->SetPicture("common/print");
    buttons.ok->setFocus();
}

QWidget* CPrintSettingDlg::MakePagesGroup() {
    auto* group = new QGroupBox("印刷するページ");
    auto* grid = new QGridLayout(group);
    auto* currentPage = new QRadioButton("今のページ");
    currentPage->setChecked(true);
    m_allPages = new QRadioButton("すべて");
    m_somePages = new QRadioButton("えらぶ");
    m_allPages->setEnabled(m_pageCount > 1);
    m_somePages->setEnabled(m_pageCount > 1);
    QWidget* range = MakeRangeFields();
    m_repeat = new QCheckBox("くり返し");
    auto* repeatRow = new QWidget;
    auto* brackets = new QHBoxLayout(repeatRow);
    brackets->setContentsMargins({});
    brackets->addWidget(new QLabel("("));
    brackets->addWidget(m_repeat);
    brackets->addWidget(new QLabel(")"));
    brackets->addStretch();
    m_background = new QCheckBox("バックを印刷する");

    grid->addWidget(currentPage, 0, 0);
    grid->addWidget(repeatRow, 0, 1);
    grid->addWidget(m_allPages, 1, 0);
    grid->addWidget(m_somePages, 2, 0);
    grid->addWidget(range, 2, 1);
    grid->addWidget(m_background, 3, 0, 1, 2);
    repeatRow->setVisible(m_document.settings.printSamePageDsp);

    range->setEnabled(false);
    connect(m_somePages, &QRadioButton::toggled, range, &QWidget::setEnabled);
    connect(m_somePages, &QRadioButton::toggled, repeatRow, &QWidget::setDisabled);
    return group;
}

QWidget* CPrintSettingDlg::MakeRangeFields() {
    m_firstPage = new PageField("はじめのページ", m_pageCount);
    m_lastPage = new PageField("おわりのページ", m_pageCount);
    auto* fields = new QWidget;
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins({});
    row->addWidget(m_firstPage);
    row->addWidget(new QLabel("ページ～"));
    row->addWidget(m_lastPage);
    row->addWidget(new QLabel("ページ"));
    return fields;
}

QWidget* CPrintSettingDlg::MakeInformationGroup() {
    m_title = TickedBox("題名");
    m_date = TickedBox("日付");
    m_name = TickedBox("名前");
    m_pageNumbers = TickedBox("ページ数");
    // The author of an anonymous post must not be named on paper either.
    m_name->setChecked(m_document.arguments.showsAuthor);
    m_name->setEnabled(m_document.arguments.showsAuthor);
    auto* group = new desktop::PrintInformationGroup({m_title, m_date, m_name, m_pageNumbers});
    group->Remark().setWordWrap(true);
    return group;
}

void CPrintSettingDlg::accept() {
    if (!ReadRange()) {
        CKidMessageDlg(this, m_document.messages, "印刷するページがありませんでした。").Run();
        m_firstPage->setValue(1);
        m_lastPage->setValue(1);
        return;
    }
    m_settings.sheet.layout = m_layout->Chosen();
    m_settings.sheet.background = m_background->isChecked();
    m_settings.repeat = m_repeat->isEnabled() && m_repeat->isChecked();
    m_printer.setPageOrientation(desktop::OrientationOf(m_settings.sheet.layout));
    m_printer.setCopyCount(m_printerRow->Copies());
    ReadInformation();
    QDialog::accept();
}

bool CPrintSettingDlg::ReadRange() {
    if (m_somePages->isChecked()) {
        m_settings.range = PrintRange::SomePages;
        m_settings.firstPage = std::min(m_firstPage->value(), m_lastPage->value()) - 1;
        m_settings.lastPage = std::max(m_firstPage->value(), m_lastPage->value()) - 1;
    } else if (m_allPages->isChecked()) {
        m_settings.range = PrintRange::AllPages;
        m_settings.firstPage = 0;
        m_settings.lastPage = m_pageCount - 1;
    } else {
        m_settings.range = PrintRange::CurrentPage;
        m_settings.firstPage = m_settings.lastPage = m_currentPage;
    }
    return m_settings.firstPage >= 0 && m_settings.lastPage < m_pageCount;
}

void CPrintSettingDlg::ReadInformation() {
    desktop::SheetSettings& sheet = m_settings.sheet;
    sheet.title = m_title->isChecked();
    sheet.date = m_date->isChecked();
    sheet.name = m_name->isChecked();
    sheet.pageNumbers = m_pageNumbers->isChecked();
    sheet.FitTo(m_printer.pageLayout().pageSize());
    if (!sheet.paperLargeEnough) {
        for (QCheckBox* box : {m_title, m_date, m_name, m_pageNumbers}) {
            box->setChecked(false);
        }
        CKidMessageDlg(this, m_document.messages,
                       "選択した用紙サイズがＢ５より小さいですので\n詳細設定の内容は印刷されません。")
            .Run();
    }
}

}  // namespace kuralim::viewer
