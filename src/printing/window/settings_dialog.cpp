#include "printing/window/settings_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include <QPrinter>
#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "printing/job/messages.h"

namespace kuralim::printing {

using desktop::SheetLayout;

CBatchPrintSettingDlg::CBatchPrintSettingDlg(QWidget* parent, QPrinter& printer, const Offer& offer)
    : QDialog(parent), m_printer(printer), m_offer(offer) {
    setWindowTitle("印刷設定");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_printerRow = new desktop::PrinterRow("ﾌﾟﾘﾝﾀ名", printer);
    layout->addWidget(m_printerRow);
    m_layout = new desktop::SheetLayoutChooser("用紙上での配置");
    layout->addWidget(m_layout);

    auto* groups = new QHBoxLayout;
    layout->addLayout(groups);
    m_pagesGroup = MakePagesGroup();
    groups->addWidget(m_pagesGroup);
    m_captionsGroup = MakeCaptionsGroup();
    groups->addWidget(m_captionsGroup);
    layout->addWidget(MakeSpecialGroup());

    const desktop::DialogButtons buttons = desktop::AddDialogButtons(*this, *layout, "印刷する");
    buttons.ok->SetPicture("common/print");
    buttons.ok->setFocus();

    connect(m_allPages, &QRadioButton::toggled, this, &CBatchPrintSettingDlg::EnableChoices);
    connect(m_pageBreak, &QCheckBox::toggled, this, &CBatchPrintSettingDlg::EnableChoices);
    connect(m_map, &QCheckBox::toggled, this, &CBatchPrintSettingDlg::OnMap);
    EnableChoices();
    desktop::ScrollOnSmallScreen(*this);
}

QWidget* CBatchPrintSettingDlg::MakePagesGroup() {
    m_allPages = new QRadioButton("すべて");
    m_allPages->setChecked(true);
    m_pageBreak = new QCheckBox("情報毎に改ページする");
    m_pageBreak->setChecked(true);
    m_pageBreakRow = new QWidget;
    auto* brackets = new QHBoxLayout(m_pageBreakRow);
    brackets->setContentsMargins({});
    brackets->addWidget(new QLabel("("));
    brackets->addWidget(m_pageBreak);
    brackets->addWidget(new QLabel(")"));
    m_background = new QCheckBox("バックを印刷する");

    auto* group = new QGroupBox("印刷するページ");
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_allPages, 0, 0);
    grid->addWidget(m_pageBreakRow, 0, 1);
    grid->addWidget(new QRadioButton("1ﾍﾟｰｼﾞ目だけ"), 1, 0, 1, 2);
    grid->addWidget(m_background, 2, 0, 1, 2);
    m_pageBreakRow->setVisible(m_offer.showsPageBreak);
    return group;
}

QWidget* CBatchPrintSettingDlg::MakeCaptionsGroup() {
    m_title = new QCheckBox("題名");
    m_title->setChecked(true);
    m_date = new QCheckBox("日付");
    m_name = new QCheckBox("名前");
    m_numberKindKeywords = new QCheckBox("番号・種類・キーワード");
    m_pageNumber = new QCheckBox("ページ数");
    m_pageNumber->setChecked(true);

    return new desktop::PrintInformationGroup({m_title, m_date, m_name, m_numberKindKeywords, m_pageNumber});
}

QWidget* CBatchPrintSettingDlg::MakeSpecialGroup() {
    m_map = new QCheckBox("マップ");
    m_map->setEnabled(m_offer.hasMap);
    m_parentsOnly = new QCheckBox("親情報のみ印刷");

    auto* group = new QGroupBox("特殊な印刷");
    auto* row = new QHBoxLayout(group);
    row->setSpacing(32);
    row->addWidget(m_map);
    row->addWidget(m_parentsOnly);
    row->addStretch();
    m_parentsOnly->setVisible(m_offer.showsParentsOnly);
    group->setEnabled(m_offer.hasDatabases);
    return group;
}

void CBatchPrintSettingDlg::OnMap(bool ticked) {
    if (ticked) {
        m_layoutBeforeMap = m_layout->Chosen();
    }
    m_layout->Button(ticked ? SheetLayout::OneLandscape : m_layoutBeforeMap).setChecked(true);
    for (const SheetLayout layout :
         {SheetLayout::FourLandscape, SheetLayout::OnePortrait, SheetLayout::TwoPortrait, SheetLayout::EightPortrait}) {
        m_layout->Button(layout).setEnabled(!ticked);
    }
    m_pagesGroup->setEnabled(!ticked);
    m_captionsGroup->setEnabled(!ticked);
}

void CBatchPrintSettingDlg::EnableChoices() {
    const bool notesHaveHeadings = m_allPages->isChecked() && m_pageBreak->isChecked();
    m_pageBreakRow->setEnabled(m_allPages->isChecked());
    m_date->setEnabled(notesHaveHeadings);
    m_numberKindKeywords->setEnabled(notesHaveHeadings && m_offer.hasDatabases);
}

void CBatchPrintSettingDlg::accept() {
    m_settings.sheet.layout = m_layout->Chosen();
    m_settings.allPages = m_allPages->isChecked();
    m_settings.continuous = m_settings.allPages && !m_pageBreak->isChecked();
    m_settings.parentsOnly = m_parentsOnly->isChecked();
    m_settings.sheet.background = m_background->isChecked();
    m_settings.printMap = m_map->isChecked();
    m_printer.setPageOrientation(desktop::OrientationOf(m_settings.sheet.layout));
    m_printer.setCopyCount(m_printerRow->Copies());
    ReadCaptions();
    QDialog::accept();
}

void CBatchPrintSettingDlg::ReadCaptions() {
    desktop::SheetSettings& sheet = m_settings.sheet;
    sheet.title = m_title->isChecked();
    sheet.name = m_name->isChecked();
    sheet.pageNumbers = m_pageNumber->isChecked();
    sheet.date = !m_settings.continuous && m_date->isChecked();
    sheet.FitTo(m_printer.pageLayout().pageSize());
    const bool fit = sheet.paperLargeEnough;
    m_settings.showNumberKindKeywords = fit && !m_settings.continuous && m_numberKindKeywords->isChecked();
    if (!fit) {
        ShowMessage(this, "選択した用紙サイズがＢ５より小さいですので\n詳細設定の内容は印刷しません。");
    }
}

}  // namespace kuralim::printing
