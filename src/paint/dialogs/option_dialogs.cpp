#include "paint/dialogs/option_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <set>

#include "desktop/look.h"
#include "paint/raster/strokes.h"
#include "pictures/qt_text.h"

namespace kuralim::paint {
namespace {

int NumberIn(const QComboBox& box) {
    return ToSjis(box.currentText()).ToInt();
}

}  // namespace

OptionDialog::OptionDialog(PaintHost& host, const QString& caption, const QString& okText, QWidget* parent)
    : QDialog(parent ? parent : host.CanvasWidget().window()), m_host(host), m_columns(new QGridLayout) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(m_columns);
    m_buttonRow = desktop::AddDialogButtons(*this, *layout, okText).row;
}

void OptionDialog::AddColumn(const QString& label, QWidget* control, Qt::Alignment alignment) {
    if (!label.isEmpty()) {
        m_columns->addWidget(new QLabel(label), 0, m_columnCount, Qt::AlignCenter);
    }
    m_columns->addWidget(control, 1, m_columnCount++, alignment);
}

SampleList& OptionDialog::AddList(const QString& label, SampleList::Sampler sampler, OptionFault whenNone, QSize size) {
    auto* list = new SampleList(label.isEmpty() ? windowTitle() : label, std::move(sampler));
    list->setFixedSize(size);
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    AddColumn(label, list);
    m_lists.emplace_back(list, whenNone);
    m_lists.front().first->setFocus();
    return *list;
}

std::optional<OptionFault> OptionDialog::FindFault() const {
    for (const auto& [list, whenNone] : m_lists) {
        if (!list->Selected()) {
            return whenNone;
        }
    }
    return std::nullopt;
}

void OptionDialog::accept() {
    if (const auto fault = FindFault()) {
        m_host.ShowMessage(m_host.FaultText(*fault));
    } else {
        QDialog::accept();
    }
}

void CLineWidthDlg::Run(int& width) {
    SampleList& list = AddList({}, SampleLineWidth, OptionFault::NoLineWidth, {260, 186});
    list.Add({1});
    list.AddAll(ReadList(m_host.Desk().Now(), {&DeskSettings::Editer::lineWidth, 20}));
    list.sortItems();
    list.Select({width});
    if (Confirmed()) {
        width = std::max(1, list.Selected()->front());
    }
}

void CEraserDlg::Run(int& size) {
    SampleList& list = AddList({}, SampleEraser, OptionFault::NoEraser, {260, 186});
    for (const int side : {1, 5, 9, 18, 27}) {
        list.Add({side}, 36);
    }
    list.Select({size});
    if (Confirmed()) {
        size = list.Selected()->front();
    }
}

void CArrowDlg::Run(ArrowStyle& arrow) {
    m_separateLists ? ChooseHead(arrow) : ChoosePreset(arrow);
}

void CArrowDlg::ChoosePreset(ArrowStyle& arrow) {
    constexpr int kPadding = 10;
    SampleList& list = AddList({}, SampleArrow, OptionFault::NoArrow, {260, 186});
    for (const Numbers& preset : ReadList(m_host.Desk().Now(), {&DeskSettings::Editer::arrowList, 5, 3})) {
        const int barbHeight = std::abs(PointAtAngle({100, 0, 0, 0}, preset[2], preset[1]).y());
        list.Add(preset, preset[0] + 2 * barbHeight + kPadding);
    }
    list.Select({arrow.width, arrow.headLength, arrow.headAngle});
    if (Confirmed()) {
        const Numbers chosen = *list.Selected();
        arrow = {chosen[0], chosen[1], chosen[2]};
    }
}

void CArrowDlg::ChooseHead(ArrowStyle& arrow) {
    constexpr QSize kListSize(150, 156);
    const auto byLength = [](QPainter& painter, const QRect& cell, const Numbers& length) {
        SampleArrow(painter, cell, {1, length[0], 25});
    };
    const auto byAngle = [](QPainter& painter, const QRect& cell, const Numbers& angle) {
        SampleArrow(painter, cell, {1, 10, angle[0]});
    };
    SampleList& lengths = AddList("長さ", byLength, OptionFault::NoArrow, kListSize);
    lengths.AddAll(ReadList(m_host.Desk().Now(), {&DeskSettings::Editer::arrowLen, 5}));
    lengths.Select({arrow.headLength});
    SampleList& angles = AddList("角度", byAngle, OptionFault::NoArrow, kListSize);
    angles.AddAll(ReadList(m_host.Desk().Now(), {&DeskSettings::Editer::arrowArc, 5}));
    angles.Select({arrow.headAngle});
    if (Confirmed()) {
        arrow.headLength = lengths.Selected()->front();
        arrow.headAngle = angles.Selected()->front();
    }
}

void CMemoryLineDlg::Run(ScaleMarkStyle& style) {
    SampleList& kinds = AddList("種類", SampleMarkKind, OptionFault::NoMarkKind, {170, 96});
    kinds.AddAll({{0}, {ScaleMarkStyle::kOneSide}, {ScaleMarkStyle::kBothSides}});
    kinds.Select({style.kind});
    m_interval = AddNumberBox("幅", {&DeskSettings::Editer::memLineMemoriWidth, 20}, 3, style.interval);
    m_length = AddNumberBox("長さ", {&DeskSettings::Editer::memLineMemoriLen, m_markLengthCount}, 2, style.markLength);
    if (Confirmed()) {
        style.kind = kinds.Selected()->front();
        style.interval = NumberIn(*m_interval);
        style.markLength = NumberIn(*m_length);
    }
}

QComboBox* CMemoryLineDlg::AddNumberBox(const QString& label, const ListSetting& list, int digits, int current) {
    std::set<int> values{current};
    for (const Numbers& record : ReadList(m_host.Desk().Now(), list)) {
        values.insert(record.front());
    }
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMinimumWidth(80);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->lineEdit()->setMaxLength(digits);
    for (auto value = values.upper_bound(0); value != values.end(); ++value) {
        box->addItem(QString::number(*value));
    }
    box->setCurrentIndex(box->findText(QString::number(current)));
    AddColumn(label, box, Qt::AlignTop);
    return box;
}

std::optional<OptionFault> CMemoryLineDlg::FindFault() const {
    if (const auto fault = OptionDialog::FindFault()) {
        return fault;
    }
    if (NumberIn(*m_interval) < 1) {
        return OptionFault::BadInterval;
    }
    return NumberIn(*m_length) < 1 ? std::optional(OptionFault::BadLength) : std::nullopt;
}

CScaleDlg::CScaleDlg(PaintHost& host, const PaintOptions& options)
    : OptionDialog(host, host.Words().Level() == WordingLevel::Adult ? "どの目盛りにする？" : "どのめもりにする？"),
      m_sorted(options.sortsScaleList) {}

void CScaleDlg::Run(ScaleMarkStyle& style) {
    SampleList& list = AddList({}, SampleScale, OptionFault::NoScale, {360, 246});
    std::vector<Numbers> styles = ReadScaleList(m_host.Desk().Now());
    if (std::ranges::find(styles, ToNumbers(style)) == styles.end()) {
        styles.push_back(ToNumbers(style));
    }
    list.AddAll(styles);
    if (m_sorted) {
        list.sortItems();
    }
    list.Select(ToNumbers(style));
    if (Confirmed()) {
        style = ToScaleMarkStyle(*list.Selected());
    }
}

void CSprayDlg::Run(SprayKind& kind) {
    SampleList& list = AddList({}, SampleSpray, OptionFault::NoSpray, {260, 156});
    for (const int index : {0, 1, 2}) {
        list.Add({index}, 50);
    }
    list.Select({static_cast<int>(kind) - 1});
    if (Confirmed()) {
        kind = static_cast<SprayKind>(list.Selected()->front() + 1);
    }
}

}  // namespace kuralim::paint
