#include "client/shell/transfer/note_upload.h"

#include <QPainter>
#include <QTimer>

#include "base/files.h"
#include "base/format.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kLargeNote = 100 * 1024;
constexpr int kSteps = 5;
constexpr int kPictureSize = 96;
constexpr int kStepWidth = 48;
constexpr int kMargin = 24;
constexpr QSize kStage{2 * kMargin + (kSteps + 1) * kStepWidth + kPictureSize - kStepWidth / 2,
                       2 * kMargin + kPictureSize};

}  // namespace

bool NoteToSend::IsLarge() const {
    return fileSize >= kLargeNote;
}

std::optional<NoteToSend> ReadNoteToSend(QWidget* parent, const Path& path) {
    const QString question = ToQt(Format("%s\nがオープンできません。\nもう一度おくりますか？", path));
    do {
        if (auto file = ReadFile(path)) {
            NoteToSend note{.fileSize = file->size()};
            note.data = *std::move(file);
            if (!note.Header().HasMagic()) {
                note.data = ToBytes(Slice(note.data, NoteHeader::kSize));
            }
            return note;
        }
    } while (desktop::AskQuestion(parent, "エラー", question));
    return std::nullopt;
}

bool SendUnansweredNote(ServerLink& link, const NoteToSend& note) {
    const desktop::WaitCursor wait;
    link.SendData(note.data);
    // Any command will do: its reply comes only after the note has been stored.
    link.HasNewMail();
    return link.IsConnected();
}

UploadStory::UploadStory(QWidget* parent, const QString& caption, std::vector<Scene> scenes)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_scenes(std::move(scenes)) {
    setWindowTitle(caption);
    setFixedSize(kStage);
    setCursor(Qt::WaitCursor);
}

std::vector<UploadStory::Scene> UploadStory::Delivery(const QString& walker, const QString& goal, bool isLarge) {
    std::vector<Scene> scenes;
    scenes.reserve(kSteps + 2);
    for (int step = 0; step < kSteps; ++step) {
        scenes.push_back({isLarge ? 100ms : 300ms, walker + QString::number(step % 2 + 1), step, goal + "1"});
    }
    scenes.back().length += isLarge ? 500ms : 0ms;
    scenes.push_back({.length = isLarge ? 500ms : 200ms, .goal = goal + "2"});
    scenes.push_back({.length = 1000ms, .goal = goal + "3"});
    return scenes;
}

void UploadStory::Play() {
    ShowScene(0);
    exec();
}

void UploadStory::ShowScene(std::size_t scene) {
    if (scene == m_scenes.size()) {
        accept();
        return;
    }
    m_scene = scene;
    update();
    QTimer::singleShot(m_scenes[scene].length, this, [this, scene] { ShowScene(scene + 1); });
}

void UploadStory::paintEvent(QPaintEvent* /*event*/) {
    const Scene& scene = m_scenes.at(m_scene);
    QPainter painter(this);
    QRect walker(kMargin + scene.step * kStepWidth, kMargin, kPictureSize, kPictureSize);
    if (scene.goal.isEmpty()) {
        walker.moveCenter(rect().center());
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(desktop::colour::kLine, 8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(kMargin, walker.bottom(), width() - kMargin, walker.bottom());
        desktop::DrawPicture(painter, scene.goal,
                             QRect(width() - kMargin - kPictureSize, kMargin, kPictureSize, kPictureSize));
    }
    if (!scene.walker.isEmpty()) {
        desktop::DrawPicture(painter, scene.walker, walker);
    }
    // Without a window manager the box has neither frame nor title bar, and would melt into the screen behind it.
    if (frameGeometry().size() == size()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        constexpr int kFrame = 2;
        painter.setPen(QPen(desktop::colour::kAccent, kFrame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(kFrame / 2.0, kFrame / 2.0, -kFrame / 2.0, -kFrame / 2.0));
        painter.setPen(desktop::colour::kAccent);
        painter.drawText(QRect(kMargin / 2, kFrame, width() - kMargin, kMargin - kFrame),
                         Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    }
}

}  // namespace kuralim::client
