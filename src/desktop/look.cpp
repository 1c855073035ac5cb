#include "desktop/look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QResource>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstring>

#include "pictures/picture_fit/picture_fit.h"

namespace kuralim::desktop {
namespace {

constexpr int kFontPixels = 15;
constexpr qreal kDisabledOpacity = 0.35;
constexpr QSize kSmallPicture{24, 24};
constexpr QSize kLonePicture{32, 32};
constexpr QSize kLargePicture{44, 44};
constexpr int kButtonPadding = 7;
constexpr int kPictureGap = 3;

QString ResourcePath(const QString& name) {
    return name.startsWith(':') ? name : ":/" + name + ".svg";
}

/// Drawn in advance for the first screens; otherwise from the SVG.
QPixmap DrawnPicture(const QString& name, QSize pixels) {
    if (!name.startsWith(':')) {
        const QByteArray rows = QResource(pictures::PrerenderedPath(name, pixels)).uncompressedData();
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (!rows.isEmpty() && rows.size() == image.sizeInBytes()) {
            std::memcpy(image.bits(), rows.constData(), rows.size());
            return QPixmap::fromImage(std::move(image));
        }
    }
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        QSvgRenderer renderer(ResourcePath(name));
        pictures::DrawSvg(painter, renderer, pixmap.rect());
    }
    return pixmap;
}

QPixmap RenderPicture(const QString& name, QSize size, qreal scale, bool faded) {
    const QSize pixels = size * scale;
    const QString key =
        QString("%1 %2x%3 %4 %5").arg(name).arg(pixels.width()).arg(pixels.height()).arg(scale).arg(faded);
    QPixmap pixmap;
    if (pixels.isEmpty() || QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    pixmap = DrawnPicture(name, pixels);
    if (faded) {
        // Fading the finished picture keeps hidden strokes from showing through.
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(pixmap.rect(), QColor::fromRgbF(0, 0, 0, kDisabledOpacity));
    }
    pixmap.setDevicePixelRatio(scale);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

bool IsOnPixels(const QRectF& area) {
    return QRectF(area.toRect()) == area;
}

/// The button of the current mode is disabled too, but must stand out.
bool IsFaded(QIcon::Mode mode, QIcon::State state) {
    return mode == QIcon::Disabled && state == QIcon::Off;
}

class PictureEngine : public QIconEngine {
public:
    explicit PictureEngine(QString name) : m_name(std::move(name)) {}

    QIconEngine* clone() const override { return new PictureEngine(m_name); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return RenderPicture(m_name, size, 1, IsFaded(mode, state));
    }

    void paint(QPainter* painter, const QRect& area, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device()->devicePixelRatioF();
        painter->drawPixmap(area, RenderPicture(m_name, area.size(), scale, IsFaded(mode, state)));
    }

    /// Window managers take only the sizes that an icon offers, and scale them. Each is drawn at every start.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(64, 64)}; }

private:
    QString m_name;
};

/// Fusion, without its own button icons and with drop-down lists that open below their field.
class Style : public QProxyStyle {
public:
    Style() : QProxyStyle("Fusion") {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons || hint == SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, result);
    }

    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        // A list filled and measured before it was shown has laid out its rows without the style sheet's padding:
        // they would lie over each other under a taller selection bar.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            QMetaObject::invokeMethod(
                view, [view] { view->doItemsLayout(); }, Qt::QueuedConnection);
        }
    }
};

QPalette MakePalette() {
    QPalette palette(colour::kCream, colour::kPaper);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
        palette.setColor(role, colour::kInk);
        palette.setColor(QPalette::Disabled, role, colour::kFaintInk);
    }
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, colour::kPaper);
    palette.setColor(QPalette::Highlight, colour::kAccent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, colour::kFaintInk);
    palette.setColor(QPalette::Mid, colour::kLine);
    return palette;
}

const char* RoleName(TextRole role) {
    switch (role) {
    case TextRole::Title: return "title";
    case TextRole::Heading: return "heading";
    case TextRole::Guide: return "guide";
    case TextRole::Small: return "small";
    }
    return "";
}

}  // namespace

void ApplyLook() {
    QApplication::setStyle(new Style);
    QApplication::setPalette(MakePalette());
    QFont font("Ume P Gothic");
    font.setPixelSize(kFontPixels);
    QApplication::setFont(font);
    QApplication::setWindowIcon(PictureIcon("common/app"));
    if (QFile sheet(":/style/kuralim.qss"); sheet.open(QIODevice::ReadOnly)) {
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
}

QIcon PictureIcon(const QString& name) {
    return QIcon(new PictureEngine(name));
}

QPixmap PicturePixmap(const QString& name, QSize size) {
    return RenderPicture(name, size, qApp->devicePixelRatio(), false);
}

void DrawPicture(QPainter& painter, const QString& name, const QRectF& area) {
    // On a window, a picture that lands on whole pixels looks the same from a cached pixmap, which saves parsing it at
    // every paint. Faded, its hidden strokes would show through only when drawn from the SVG. Images may be painted
    // on other threads, and printers need the SVG.
    const QRect whole = area.toRect();
    const int device = painter.device()->devType();
    if ((device == QInternal::Widget || device == QInternal::Pixmap) &&
        painter.worldTransform().type() <= QTransform::TxTranslate && painter.opacity() == 1 && IsOnPixels(area) &&
        IsOnPixels(painter.deviceTransform().mapRect(area))) {
        painter.drawPixmap(whole.topLeft(),
                           RenderPicture(name, whole.size(), painter.device()->devicePixelRatioF(), false));
        return;
    }
    QSvgRenderer renderer(ResourcePath(name));
    pictures::DrawSvg(painter, renderer, area);
}

QLabel* PictureLabel(const QString& name, QSize size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(PicturePixmap(name, size));
    label->setFixedSize(size);
    return label;
}

QLabel* TextLabel(const QString& text, TextRole role, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setProperty("role", RoleName(role));
    return label;
}

QComboBox* DropDownList(const QString& label, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setAccessibleName(label);
    list->setAccessibleDescription(label);
    return list;
}

PictureButton::PictureButton(const QString& text, const QString& picture, Layout layout, QWidget* parent)
    : QPushButton(parent), m_layout(layout) {
    SetPicture(picture);
    setAutoDefault(false);
    switch (layout) {
    case Layout::Beside:
        setText(text);
        setIconSize(kSmallPicture);
        break;
    case Layout::Above:
        setText(text);
        setIconSize(kLargePicture);
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        break;
    case Layout::PictureOnly:
        setAccessibleName(text);
        setToolTip(text);
        setIconSize(kLonePicture);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        break;
    }
}

void PictureButton::SetPicture(const QString& picture) {
    setIcon(PictureIcon(picture));
}

QSize PictureButton::TextSize() const {
    return text().isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(4, kPictureGap);
}

QSize PictureButton::sizeHint() const {
    if (m_layout == Layout::Beside) {
        return QPushButton::sizeHint();
    }
    ensurePolished();
    const QSize label = TextSize();
    const QSize content(std::max(iconSize().width(), label.width()), iconSize().height() + label.height());
    return content + 2 * QSize(kButtonPadding, kButtonPadding);
}

void PictureButton::paintEvent(QPaintEvent* event) {
    if (m_layout == Layout::Beside) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const int textHeight = TextSize().height();
    const int top = (height() - iconSize().height() - textHeight) / 2 + (isDown() ? 1 : 0);
    const QRect picture({(width() - iconSize().width()) / 2, top}, iconSize());
    icon().paint(&painter, picture, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.setPen(isEnabled() ? colour::kInk : colour::kFaintInk);
    painter.drawText(QRect(0, picture.bottom() + kPictureGap, width(), textHeight),
                     Qt::AlignHCenter | Qt::TextShowMnemonic, text());
}

void PictureButton::focusInEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        m_reachedByTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    }
    QPushButton::focusInEvent(event);
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    // Whoever has tabbed to a button means that one, not the dialog's default.
    if (m_reachedByTab && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
    } else {
        QPushButton::keyPressEvent(event);
    }
}

void MakeGrid(QListView& list, QSize cell, int columns, int rows) {
    list.setFlow(QListView::LeftToRight);
    list.setWrapping(true);
    list.setUniformItemSizes(true);
    list.setResizeMode(QListView::Adjust);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list.ensurePolished();
    // Qt wraps a cell that would end exactly at the edge.
    const int frames = 2 * list.frameWidth();
    list.setFixedSize(columns * cell.width() + frames + list.verticalScrollBar()->sizeHint().width() + 2,
                      rows * cell.height() + frames);
}

namespace {

/// `gap` between the two buttons, or the style's spacing when negative.
DialogButtons MakeDialogButtons(QDialog& dialog, const QString& okText, const QString& cancelText, int gap = -1) {
    DialogButtons buttons{new QHBoxLayout, new PictureButton(okText, "common/ok")};
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.ok);
    buttons.ok->setDefault(true);
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (!cancelText.isEmpty()) {
        buttons.cancel = new PictureButton(cancelText, "common/cancel");
        buttons.cancel->setAutoDefault(true);
        if (gap >= 0) {
            buttons.row->setSpacing(0);
            buttons.row->addSpacing(gap);
        }
        buttons.row->addWidget(buttons.cancel);
        QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
    return buttons;
}

}  // namespace

DialogButtons AddDialogButtons(QDialog& dialog, QBoxLayout& layout, const QString& okText, const QString& cancelText) {
    DialogButtons buttons = MakeDialogButtons(dialog, okText, cancelText);
    layout.addLayout(buttons.row);
    return buttons;
}

DialogButtons AddDialogButtonsAboveStrip(QDialog& dialog, QBoxLayout& layout, const QString& okText) {
    constexpr int kGap = 4;
    DialogButtons buttons = MakeDialogButtons(dialog, okText, "やめる", kGap);
    layout.insertLayout(0, buttons.row);
    return buttons;
}

}  // namespace kuralim::desktop
