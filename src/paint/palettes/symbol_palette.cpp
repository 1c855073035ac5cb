#include "paint/palettes/symbol_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QScreen>
#include <QToolButton>

#include "desktop/look.h"
#include "formats/desk_settings.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"

namespace kuralim::paint {
namespace {

constexpr int kCellSide = 30;
constexpr int kMargin = 2;
constexpr int kPagingButtons = 2;
constexpr int kSymbolPoints = 16;

}  // namespace

CSymbolPaletteDlg::CSymbolPaletteDlg(QWidget& frame, const DeskSettings& settings)
    : PaletteWindow(frame, "記号パレット", Qt::FramelessWindowHint),
      m_wraps(settings.editer.kigouR),
      m_target(&frame),
      m_pages({}, 1, m_wraps),
      m_row(new QHBoxLayout(this)) {
    setStyleSheet("QToolButton { padding: 0; }");
    setAutoFillBackground(true);
    setPalette(QPalette(desktop::colour::kCream, desktop::colour::kCream));
    m_row->setSizeConstraint(QLayout::SetNoConstraint);
    m_row->setContentsMargins(QMargins() + kMargin);
    m_row->setSpacing(0);
    m_row->addStretch();
    for (const int step : {-1, 1}) {
        auto* button = new QToolButton;
        button->setAccessibleName(step < 0 ? "<<" : ">>");
        button->setIcon(desktop::PictureIcon(step < 0 ? "common/arrow_left" : "common/arrow_right"));
        button->setIconSize({24, 24});
        button->setFixedSize(kCellSide, kCellSide);
        connect(button, &QToolButton::clicked, this, [this, step] {
            m_pages.Turn(step);
            ShowPage();
        });
        m_row->addWidget(button);
    }
    frame.installEventFilter(this);
}

void CSymbolPaletteDlg::SetSymbols(const Sjis& symbols) {
    m_symbols = symbols;
    FillList();
}

void CSymbolPaletteDlg::SetTarget(QWidget& target) {
    m_target = &target;
    if (target.window() != m_owner.window()) {
        LendTo(*target.window());
    }
}

void CSymbolPaletteDlg::Show(bool shown) {
    m_shown = shown;
    if (shown) {
        DockToParent();
    }
    setVisible(shown);
    if (onShown) {
        onShown(shown);
    }
}

bool CSymbolPaletteDlg::eventFilter(QObject* watched, QEvent* event) {
    // A hidden strip is docked when it is shown; filling it on every move of the window would hold up the start.
    if (watched == &m_owner && isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        DockToParent();
    }
    return PaletteWindow::eventFilter(watched, event);
}

void CSymbolPaletteDlg::DockToParent() {
    const QSize strip(m_owner.width(), kCellSide + 2 * kMargin);
    const bool resized = strip != size();
    setFixedSize(strip);
    QPoint place = m_owner.mapToGlobal(QPoint(0, m_owner.height() - strip.height()));
    // A window taller than a small screen would take the strip out of sight; it covers the page's foot instead.
    if (const QScreen* screen = m_owner.screen()) {
        place.setY(std::min(place.y(), screen->availableGeometry().bottom() + 1 - strip.height()));
    }
    move(place);
    if (resized) {
        FillList();
    }
}

void CSymbolPaletteDlg::FillList() {
    const int count = std::max(1, (width() - 2 * kMargin) / kCellSide - kPagingButtons);
    qDeleteAll(std::exchange(m_cells, {}));
    const QFont font = page::FontOfFace("ＭＳ Ｐゴシック", page::PixelsOfPoints(kSymbolPoints));
    for (int index = 0; index < count; ++index) {
        QToolButton* cell = m_cells.emplace_back(new QToolButton);
        cell->setFont(font);
        cell->setFixedSize(kCellSide, kCellSide);
        connect(cell, &QToolButton::clicked, this, [this, cell] { Choose(cell->accessibleName()); });
        m_row->insertWidget(index, cell);
    }
    m_pages = SymbolPages(m_symbols, count, m_wraps);
    ShowPage();
}

void CSymbolPaletteDlg::ShowPage() {
    const std::vector<Sjis>& symbols = m_pages.Current();
    for (std::size_t index = 0; index < m_cells.size(); ++index) {
        QString symbol = index < symbols.size() ? ToQt(symbols[index]) : QString();
        m_cells[index]->setAccessibleName(symbol);
        m_cells[index]->setText(symbol.replace('&', "&&"));
        // A cell past the last symbol, or a blank that fills up a page, is only room.
        m_cells[index]->setEnabled(!symbol.trimmed().isEmpty());
    }
}

void CSymbolPaletteDlg::Choose(const QString& symbol) {
    if (!m_target) {
        return;
    }
    // The full-width blank only fills up a page.
    if (!symbol.trimmed().isEmpty()) {
        QInputMethodEvent typed;
        typed.setCommitString(symbol);
        QCoreApplication::sendEvent(m_target, &typed);
    }
    m_target->activateWindow();
    m_target->setFocus();
}

}  // namespace kuralim::paint
