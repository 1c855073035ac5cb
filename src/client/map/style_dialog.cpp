#include "client/map/style_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>

#include "desktop/look.h"

namespace kuralim::client {
namespace {

constexpr int kMostChars = 32;
constexpr QSize kSwatchSize{32, 16};

/// For screen readers, by colour code.
constexpr std::array<const char*, kMapTransparent + 1> kColourNames{
    "黒", "えんじ", "緑", "オリーブ", "こん",       "むらさき", "青緑", "灰色",  "銀色",
    "赤", "黄緑",   "黄", "青",       "赤むらさき", "水色",     "白",   "色なし"};

QIcon Swatch(int code) {
    QPixmap swatch(kSwatchSize);
    const std::optional<std::uint32_t> colour = MapColour(code);
    swatch.fill(colour ? QColor(*colour) : desktop::colour::kPaper);
    QPainter painter(&swatch);
    if (!colour) {
        painter.setPen(desktop::colour::kRed);
        painter.drawLine(swatch.rect().bottomLeft(), swatch.rect().topRight());
    }
    painter.setPen(desktop::colour::kInk);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    QIcon icon(swatch);
    // Otherwise the highlighted swatch would be tinted.
    icon.addPixmap(swatch, QIcon::Selected);
    return icon;
}

/// Offers the first `count` colours and keeps `code` at the chosen one.
QComboBox* NewColourList(const QString& name, int count, int& code) {
    QComboBox* list = desktop::DropDownList(name);
    list->setIconSize(kSwatchSize);
    list->setMaxVisibleItems(count);
    for (int each = 0; each < count; ++each) {
        list->addItem(Swatch(each), {});
        list->setItemData(each, kColourNames[each], Qt::AccessibleTextRole);
    }
    list->setCurrentIndex(code < count ? code : 0);
    QObject::connect(list, &QComboBox::currentIndexChanged, [&code](int index) { code = index; });
    return list;
}

QCheckBox* NewCheckBox(const QString& text, bool& flag) {
    auto* box = new QCheckBox(text);
    box->setChecked(flag);
    QObject::connect(box, &QCheckBox::toggled, [&flag](bool checked) { flag = checked; });
    return box;
}

}  // namespace

CInfoStyleDlg::CInfoStyleDlg(QWidget* parent, const MapSettings& settings) : QDialog(parent), m_settings(settings) {
    setWindowTitle("情報の表示方法");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(NewLabelGroup());
    auto* colours = new QHBoxLayout;
    layout->addLayout(colours);
    colours->addWidget(NewColourGroup("親情報", m_settings.cardTextColour, m_settings.cardFillColour));
    colours->addWidget(NewColourGroup("子情報", m_settings.listTextColour, m_settings.listFillColour));
    desktop::AddDialogButtons(*this, *layout, "決めた");
}

QWidget* CInfoStyleDlg::NewLabelGroup() {
    auto* parts = new QHBoxLayout;
    parts->addWidget(NewCheckBox("姓", m_settings.showSurname));
    parts->addWidget(NewCheckBox("名", m_settings.showGivenName));
    parts->addWidget(NewCheckBox("題名", m_settings.showTitle));
    parts->addWidget(NewCheckBox("しおり", m_settings.showBookmarkMarks));

    QComboBox* size = desktop::DropDownList("文字の大きさ");
    size->addItems({"小", "大"});
    size->setCurrentIndex(m_settings.largeText ? 1 : 0);
    size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(size, &QComboBox::currentIndexChanged, this, [this](int index) { m_settings.largeText = index == 1; });

    auto* group = new QGroupBox("表示するもの");
    auto* form = new QFormLayout(group);
    form->addRow(parts);
    form->addRow("文字数", NewLengthRow());
    form->addRow("文字の大きさ", size);
    return group;
}

QBoxLayout* CInfoStyleDlg::NewLengthRow() {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName("文字数");
    slider->setRange(1, kMostChars);
    slider->setPageStep(4);
    slider->setValue(m_settings.labelChars);
    auto* count = new QLabel;
    const auto follow = [this, count](int chars) {
        m_settings.labelChars = chars;
        count->setText(QString::asprintf("[%2d] 字", chars));
    };
    follow(kMostChars);
    count->setMinimumWidth(count->sizeHint().width());
    follow(slider->value());
    connect(slider, &QSlider::valueChanged, this, follow);

    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(count);
    return row;
}

QWidget* CInfoStyleDlg::NewColourGroup(const QString& title, int& textColour, int& fillColour) {
    auto* group = new QGroupBox(title);
    auto* form = new QFormLayout(group);
    form->addRow("文字の色", NewColourList(title + "の文字の色", kMapTransparent, textColour));
    form->addRow("バックの色", NewColourList(title + "のバックの色", kMapTransparent + 1, fillColour));
    return group;
}

}  // namespace kuralim::client
