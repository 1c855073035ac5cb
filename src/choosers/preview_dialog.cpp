#include "choosers/preview_dialog.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "choosers/folder_listing.h"
#include "choosers/previews.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "pictures/gif_animation.h"

namespace kuralim::choosers {
namespace {

constexpr QSize kSmallestArea(160, 120);
constexpr QSize kWindowFrame(8, 40);
constexpr std::chrono::milliseconds kAnimationPeriod(100);
constexpr int kLineStepsAcross = 32;
constexpr int kPageStepsAcross = 4;

void SetExcess(QScrollBar& bar, int excess) {
    const int pageStep = excess / kPageStepsAcross;
    bar.setRange(0, std::max(excess, 0));
    bar.setPageStep(std::max(pageStep, 0));
    bar.setSingleStep(std::max(pageStep == 0 ? excess : excess / kLineStepsAcross, 1));
}

class PictureView : public QAbstractScrollArea {
public:
    PictureView(QImage picture, const Path& file) : m_picture(std::move(picture)) {
        setAccessibleName("絵・写真");
        setFrameShape(NoFrame);
        if (pictures::IsAnimatedGifFile(file) && m_animation.BeginGifAnimation(m_picture, file, {})) {
            connect(&m_timer, &QTimer::timeout, this, [this] {
                if (m_animation.StepGifAnimation(m_picture)) {
                    viewport()->update();
                }
            });
            m_timer.start(kAnimationPeriod);
        }
    }

    QSize sizeHint() const override { return m_picture.size().expandedTo(kSmallestArea); }
    QSize minimumSizeHint() const override { return kSmallestArea; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize excess = m_picture.size() - viewport()->size();
        SetExcess(*horizontalScrollBar(), excess.width());
        SetExcess(*verticalScrollBar(), excess.height());
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), desktop::colour::kGrey);
        const QSize free = (viewport()->size() - m_picture.size()).expandedTo({0, 0});
        painter.drawImage(free.width() / 2 - horizontalScrollBar()->value(),
                          free.height() / 2 - verticalScrollBar()->value(), m_picture);
    }

private:
    QImage m_picture;
    pictures::GifAnimation m_animation;
    QTimer m_timer;
};

/// Where only one direction overflows, the other makes room for the scroll bar if the screen allows.
QSize FitToScreen(QSize wanted, QSize screen, int scrollBar) {
    const QSize bars(wanted.height() > screen.height() ? scrollBar : 0,
                     wanted.width() > screen.width() ? scrollBar : 0);
    return (wanted + bars).boundedTo(screen);
}

}  // namespace

CPreviewDlg::CPreviewDlg(FolderHost& host, QWidget* parent, const Path& file, Mode mode)
    : QDialog(parent), m_host(host), m_file(file) {
    setWindowTitle(ShownPath(file.Leaf()).toUpper());
    auto* seen = new desktop::PictureButton("見た", "common/eye");
    auto* act = mode == Mode::Delete ? new desktop::PictureButton("消す", "common/trash")
                                     : new desktop::PictureButton("これにする", "common/ok");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(seen);
    buttons->addWidget(act);
    buttons->addStretch();
    (new QVBoxLayout(this))->addLayout(buttons);
    seen->setDefault(true);
    act->setHidden(!host.Places().Desk().editer.preViewExe);
    connect(seen, &QPushButton::clicked, this, &QDialog::reject);
    connect(act, &QPushButton::clicked, this, &QDialog::accept);
}

bool CPreviewDlg::Run() {
    QImage picture = [this] {
        const desktop::WaitCursor wait;
        return ReadPreviewPicture(m_file);
    }();
    if (picture.isNull()) {
        m_host.Tell(parentWidget(), MessageId::CannotShowPicture);
        return false;
    }
    auto* view = new PictureView(std::move(picture), m_file);
    layout()->addWidget(view);
    ensurePolished();
    resize(FitToScreen(sizeHint(), screen()->availableSize() - kWindowFrame,
                       view->verticalScrollBar()->sizeHint().width()));
    return exec() == Accepted;
}

}  // namespace kuralim::choosers
