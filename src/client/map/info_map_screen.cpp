#include "client/map/info_map_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>

#include "base/format.h"
#include "client/databases/entry_rows.h"
#include "client/map/map_window.h"
#include "client/shell/state/client_state.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

using desktop::PictureButton;

constexpr int kGap = 6;
constexpr int kRowHeight = 46;
/// Of the map window below both rows.
constexpr QSize kMapProportions{540, 370};

PictureButton* SmallButton(const QString& name, const QString& picture) {
    auto* button = new PictureButton(name, picture, PictureButton::Layout::PictureOnly);
    button->setIconSize({26, 26});
    return button;
}

void Relabel(PictureButton& smallButton, const QString& name, const QString& picture) {
    if (smallButton.accessibleName() != name) {
        smallButton.setAccessibleName(name);
        smallButton.setToolTip(name);
        smallButton.SetPicture(picture);
    }
}

QHBoxLayout& NewRow() {
    auto* row = new QHBoxLayout(new QWidget);
    row->setContentsMargins({});
    return *row;
}

Sjis PromptOf(MapMode mode, const ClientState& state) {
    switch (mode) {
    case MapMode::Place: return "どこに情報をおく？\n(マウスで動かして「決めた」をおそう)";
    case MapMode::ChooseParent:
        return state.Word("どれの子情報？\n(マウスでえらんで「決めた」をおそう)",
                          "どれの子情報？\n(マウスで選んで「決めた」をおそう)");
    case MapMode::Move:
        return state.Word("どの情報を動かす？\n(マウスでえらんで動かし｢決めた｣をおそう)",
                          "どの情報を動かす？\n(マウスで選んで動かし「決めた」をおそう)");
    default: return {};
    }
}

}  // namespace

CInfoMapDlg::CInfoMapDlg(QWidget* parent, const MapHost& host, const DrawingBoardFactory& makeBoard)
    : MapScreen(parent),
      m_host(host),
      m_map(new CInfoMapWnd(host, makeBoard)),
      m_strip(new QStackedWidget),
      m_buttonRows(new QWidget) {
    auto* rows = new QVBoxLayout(m_buttonRows);
    rows->setContentsMargins({});
    rows->setSpacing(0);
    rows->addWidget(NewFirstRow());
    rows->addWidget(m_secondRow = NewSecondRow());
    m_strip->addWidget(m_buttonRows);
    m_strip->addWidget(m_prompt = NewPrompt());
    if (m_map->Board() != nullptr) {
        m_strip->addWidget(m_drawingBar = m_map->Board()->NewBar());
    }

    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(m_map, 1);
    centred->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGap, kGap / 2, kGap, kGap);
    layout->setSpacing(kGap / 2);
    layout->addWidget(m_strip);
    layout->addLayout(centred, 1);
    m_map->onStateChanged = [this] { ShowState(); };
}

PictureButton* CInfoMapDlg::AddButton(QBoxLayout& row, Button* button, std::function<void()> action) {
    row.addWidget(button);
    if (!button->text().isEmpty()) {
        m_rowFits.try_emplace(&row, row).first->second.Add(button);
    }
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

PictureButton* CInfoMapDlg::AddButton(QBoxLayout& row, Button* button, Command command) {
    return AddButton(row, button, [map = m_map, command] { (map->*command)(); });
}

QWidget* CInfoMapDlg::NewFirstRow() {
    QHBoxLayout& row = NewRow();
    m_fold = AddButton(row, SmallButton("▼", "common/arrow_down"), [this] { FoldSecondRow(!m_secondRow->isHidden()); });
    m_children = AddButton(row, SmallButton("親と子", kFamilyPicture), &CInfoMapWnd::ToggleChildList);
    m_zoomIn = AddButton(row, SmallButton("＋", "common/zoom_in"), &CInfoMapWnd::ZoomIn);
    m_zoomOut = AddButton(row, SmallButton("－", "common/zoom_out"), &CInfoMapWnd::ZoomOut);
    row.addSpacing(2 * kGap);
    m_search = AddButton(row, new Button("さがす", "common/search"), m_host.showList);
    Button* here = AddButton(row, new Button("マップ", "common/map"), [this] { m_map->setFocus(); });
    here->setCheckable(true);
    here->setChecked(true);
    connect(here, &QPushButton::clicked, here, [here] { here->setChecked(true); });
    AddButton(row, new Button("情報を加える", "databases/add_entry"), &CInfoMapWnd::AddInformation);
    row.addStretch();
    AddButton(row, new Button("決めた", "common/ok"), &CInfoMapWnd::Decide);
    AddButton(row, new Button("終わり", "common/finish"), m_host.endScreen);
    return row.parentWidget();
}

QWidget* CInfoMapDlg::NewSecondRow() {
    QHBoxLayout& row = NewRow();
    AddButton(row, new Button("全部", "common/refresh"), &CInfoMapWnd::ShowAll)->setToolTip("全部");
    m_move = AddButton(row, new Button("動かす", "map/move"), &CInfoMapWnd::StartMove);
    if (m_host.state.link.Accepts(
            CommandLine(CommandCode::DbDeleteCheck, Format("%u", m_host.database.Info().number)))) {
        row.addSpacing(2 * kGap);
        m_arrange = AddButton(row, new Button("ならべる", "map/arrange"), &CInfoMapWnd::Arrange);
        AddButton(row, new Button("マップをかこう", "common/palette"), &CInfoMapWnd::StartDrawing)
            ->setEnabled(m_map->Board() != nullptr);
        AddButton(row, new Button("表示", "map/style"), &CInfoMapWnd::ChooseStyle);
    }
    row.addStretch();
    return row.parentWidget();
}

QWidget* CInfoMapDlg::NewPrompt() {
    QHBoxLayout& row = NewRow();
    m_promptText = desktop::TextLabel({}, desktop::TextRole::Guide);
    m_promptText->setStyleSheet("QLabel { font-size: 14px; padding: 2px 12px; }");
    m_promptText->setWordWrap(false);
    row.addWidget(desktop::PictureLabel("mascot/hello", {kRowHeight, kRowHeight}));
    row.addWidget(m_promptText, 0, Qt::AlignVCenter);
    row.addStretch();
    AddButton(row, new Button("決めた", "common/ok"), &CInfoMapWnd::Decide);
    AddButton(row, new Button("やめる", "common/cancel"), &CInfoMapWnd::Cancel);
    return row.parentWidget();
}

bool CInfoMapDlg::Open(EntryNumber entry) {
    if (!m_host.database.IsOpen()) {
        return false;
    }
    FoldSecondRow(true);
    m_map->Open(entry);
    m_search->setFocus();
    return true;
}

void CInfoMapDlg::Close() {
    m_map->Close();
}

void CInfoMapDlg::ShowAll() {
    m_map->ShowAll();
}

std::optional<EntryNumber> CInfoMapDlg::CurrentEntry() const {
    const CInfoCard* card = m_map->CurrentCard();
    return card != nullptr ? std::optional(card->number) : std::nullopt;
}

bool CInfoMapDlg::MayClose() {
    return m_map->Mode() != MapMode::Draw;
}

void CInfoMapDlg::resizeEvent(QResizeEvent* /*event*/) {
    for (auto& [row, fit] : m_rowFits) {
        fit.Fit(width() - 2 * kGap);
    }
    const int belowRows = std::max(height() - 2 * kRowHeight, kMapProportions.height());
    m_map->setMaximumWidth(belowRows * kMapProportions.width() / kMapProportions.height());
}

void CInfoMapDlg::FoldSecondRow(bool fold) {
    m_secondRow->setHidden(fold);
    m_strip->setFixedHeight(fold ? kRowHeight : 2 * kRowHeight);
    Relabel(*m_fold, fold ? "▼" : "▲", fold ? "common/arrow_down" : "common/arrow_up");
    layout()->activate();
}

void CInfoMapDlg::ShowState() {
    const bool folds = m_map->ChildrenShown();
    Relabel(*m_children, folds ? "親だけ" : "親と子", folds ? kParentPicture : kFamilyPicture);
    m_zoomIn->setEnabled(m_map->View().CanZoomIn());
    m_zoomOut->setEnabled(m_map->View().CanZoomOut());
    m_move->setEnabled(!m_map->Cards().empty());
    if (m_arrange != nullptr) {
        m_arrange->setEnabled(m_map->OverlapCount() > 0);
    }
    if (m_map->Mode() != m_shownMode) {
        ShowMode(m_map->Mode());
    }
}

void CInfoMapDlg::ShowMode(MapMode mode) {
    const bool drew = std::exchange(m_shownMode, mode) == MapMode::Draw;
    const bool draws = mode == MapMode::Draw;
    m_promptText->setText(ToQt(PromptOf(mode, m_host.state)));
    m_strip->setCurrentWidget(mode == MapMode::View ? m_buttonRows : draws ? m_drawingBar : m_prompt);
    if (draws || drew) {
        FoldSecondRow(draws);
    }
    m_map->setFocus();
}

}  // namespace kuralim::client
