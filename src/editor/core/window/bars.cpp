#include "editor/core/window/bars.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QToolButton>

#include "base/format.h"
#include "desktop/look.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

using enum Command;

class ToolButton : public QToolButton {
public:
    ToolButton(QAction& action, bool toolTips) : m_toolTips(toolTips) {
        constexpr QSize kButtonSize(37, 38);
        constexpr QSize kPictureSize(30, 30);
        setDefaultAction(&action);
        setAccessibleName(action.text());
        setFixedSize(kButtonSize);
        setIconSize(kPictureSize);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    bool event(QEvent* event) override {
        return (event->type() == QEvent::ToolTip && !m_toolTips) || QToolButton::event(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QToolButton::mouseReleaseEvent(event);
        // A menu takes the pointer without a leave event, which would keep the button lit.
        if (QApplication::activePopupWidget()) {
            setAttribute(Qt::WA_UnderMouse, false);
            update();
        }
    }

private:
    bool m_toolTips;
};

QString PictureOf(Command command) {
    switch (command) {
    case Write: return "common/write";
    case Draw: return "common/palette";
    case Read: return "common/read";
    case Undo: return "common/undo";
    case SizeMenu: return "editor/text_size";
    case StyleMenu: return "editor/text_style";
    case CopyMenu: return "common/cut";
    case JumpMenu: return "common/link";
    case MediaMenu: return "editor/multimedia";
    case FolderMenu: return "common/folder";
    case ToolsMenu: return "editor/tools";
    case NewPage: return "editor/new_page";
    case DiscardPage: return "common/trash";
    case PreviousPage: return "editor/previous_page";
    case NextPage: return "editor/next_page";
    case End: return "common/finish";
    default: return "common/settings";
    }
}

}  // namespace

QIcon CommandIcon(Command command, bool hidden) {
    return desktop::PictureIcon(PictureOf(command) + (hidden ? "_hidden" : ""));
}

CEditorToolBar::CEditorToolBar(CommandSet& commands, const std::vector<Command>& editing, bool toolTips,
                               QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto add = [&](const std::vector<Command>& group) {
        for (const Command command : group) {
            commands.Action(command).setIcon(CommandIcon(command));
            m_buttons[command] = new ToolButton(commands.Action(command), toolTips);
            row->addWidget(m_buttons[command]);
        }
    };
    add({Write, Draw, Read});
    row->addStretch();
    add(editing);
    row->addStretch();
    add({NewPage, DiscardPage, PreviousPage, NextPage, End});
}

QPoint CEditorToolBar::BelowButton(Command command) const {
    const auto found = m_buttons.find(command);
    const QWidget* button = found != m_buttons.end() ? found->second : this;
    return button->mapToGlobal(QPoint(0, button->height()));
}

CTitleBar::CTitleBar(QWidget* parent) : QWidget(parent), m_title(new CTitleLine), m_page(new QLabel) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kMarginColour);
    setPalette(colours);

    m_title->setAccessibleDescription("タイトル");
    m_page->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_page->setAccessibleDescription("ページ/ページ");

    // The title spans the bar, and the page indicator stands over its right end.
    auto* cell = new QGridLayout(this);
    cell->setContentsMargins(6, 3, 6, 3);
    cell->addWidget(m_title, 0, 0);
    cell->addWidget(m_page, 0, 0, Qt::AlignRight);
}

void CTitleBar::SetTitle(const Sjis& title) {
    m_title->setText(ToQt(title));
}

void CTitleBar::SetPage(int page, int pageCount) {
    m_page->setText(ToQt(Format("  [%dページ/%d]", page, pageCount)));
    m_title->SetCovered(m_page->sizeHint().width());
}

CTitleLine::CTitleLine() {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CTitleLine::SetCovered(int width) {
    m_covered = width;
    update();
}

void CTitleLine::paintEvent(QPaintEvent*) {
    const int width = fontMetrics().horizontalAdvance(text());
    QRect room = contentsRect();
    // Centred on the bar while it stays clear of the indicator, else centred on what the indicator leaves.
    if (width > room.width() - 2 * m_covered) {
        room.setRight(room.right() - m_covered);
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    if (width > room.width()) {
        painter.translate(room.left(), 0);
        painter.scale(static_cast<double>(room.width()) / width, 1);
        room = QRect(0, room.top(), width, room.height());
    }
    painter.drawText(room, Qt::AlignCenter | Qt::TextSingleLine, text());
}

CTipWnd::CTipWnd(QWidget* view) : QLabel(view, Qt::ToolTip) {
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::Box);
    setContentsMargins(4, 2, 4, 2);
    // The dialog's own face: thin strokes of a serif face turn grey at this size.
    setFont(page::FontOfFace("ＭＳ Ｐゴシック", page::PixelsOfPoints(9)));
}

void CTipWnd::ShowTip(const Sjis& text, QPoint point) {
    constexpr int kBesidePointer = 16;
    setText(ToQt(text));
    adjustSize();
    move(parentWidget()->mapToGlobal(point + QPoint(kBesidePointer, fontMetrics().height())));
    show();
}

}  // namespace kuralim::editor
