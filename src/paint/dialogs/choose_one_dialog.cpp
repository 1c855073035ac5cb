#include "paint/dialogs/choose_one_dialog.h"

#include <QGridLayout>
#include <QLabel>

#include "desktop/look.h"

namespace kuralim::paint {
namespace {

constexpr QSize kRoom(170, 170);

QPixmap TurnedSample(const QImage& picture, int quarters) {
    const bool fits = picture.size().boundedTo(kRoom) == picture.size();
    const QImage sample = fits ? picture : picture.scaled(kRoom, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(sample.transformed(QTransform().rotate(-90 * quarters)));
}

}  // namespace

CChooseOneDlg::CChooseOneDlg(PaintHost& host, const QImage& picture) : QDialog(host.CanvasWidget().window()) {
    setWindowTitle("確認（かくにん）");
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(desktop::TextLabel("どれにする？", desktop::TextRole::Heading), 0, 0, 1, 2);
    for (const int quarters : {kAnticlockwise, kClockwise}) {
        auto* button = new QPushButton(QIcon(TurnedSample(picture, quarters)), {});
        button->setAccessibleName(quarters == kClockwise ? "右にまわす" : "左にまわす");
        button->setIconSize(kRoom);
        connect(button, &QPushButton::clicked, this, [this, quarters] {
            m_quarters = quarters;
            accept();
        });
        layout->addWidget(button, 1, quarters == kClockwise ? 1 : 0);
    }
    auto* cancel = new desktop::PictureButton("やめる", "common/cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel, 2, 1, Qt::AlignRight);
    cancel->setDefault(true);
    cancel->setFocus();
}

int CChooseOneDlg::Run() {
    exec();
    return m_quarters;
}

}  // namespace kuralim::paint
