#include "devices/file_player.h"

#include <QDialog>
#include <QPainter>

#include "desktop/opener.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

class VideoWindow : public QDialog {
public:
    VideoWindow(const MediaPlayer& player, QWidget* owner) : QDialog(owner), m_player(player) {
        setWindowFlag(Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_player.Frame());
    }

private:
    const MediaPlayer& m_player;
};

}  // namespace

CDirectShowPlayer::CDirectShowPlayer() {
    m_player.onEnd = [this](bool) { Ended(); };
    m_player.onFrame = [this] {
        if (m_window) {
            m_window->update();
        }
    };
}

CDirectShowPlayer::~CDirectShowPlayer() {
    delete m_window;
}

bool CDirectShowPlayer::PlayFile(const Path& path, QWidget* owner, bool shellFallback,
                                 std::function<void()> onNotOpened) {
    if (owner == nullptr) {
        return false;
    }
    Release();
    if (!m_player.Open(path) || !m_player.Play()) {
        Release();
        return shellFallback && OpenDocument(path, owner, std::move(onNotOpened)) == OpenResult::Started;
    }
    if (!m_player.Frame().isNull()) {
        ShowWindow(path, *owner);
    }
    return true;
}

void CDirectShowPlayer::ShowWindow(const Path& path, QWidget& owner) {
    auto* window = new VideoWindow(m_player, &owner);
    m_window = window;
    const QSize own = m_player.Frame().size();
    window->setFixedSize(static_cast<int>(own.width() * m_scale), static_cast<int>(own.height() * m_scale));
    window->setWindowTitle(ToQt(path.Name()));
    window->move(owner.mapToGlobal(owner.rect().center()) - window->rect().center());
    QObject::connect(window, &QDialog::rejected, window, [this] { Ended(); });
    window->show();
}

void CDirectShowPlayer::Release() {
    m_player.Close();
    if (QWidget* window = std::exchange(m_window, nullptr)) {
        // This may run inside the window's own close event.
        window->hide();
        window->deleteLater();
    }
}

void CDirectShowPlayer::Ended() {
    Release();
    if (const auto handler = onEnded) {
        handler();
    }
}

}  // namespace kuralim::desktop
