#include "client/shell/menu/background.h"

#include "base/files.h"
#include "desktop/mascot_box.h"
#include "imaging/pictures/qt_text.h"

namespace kuralim::client {

QPixmap LoadBackground(QWidget* parent, const Path& file) {
    QImage picture(ToQtPath(file), "BMP");
    if (picture.isNull()) {
        const bool isEmpty = Inspect(file).value_or(FileInfo()).size == 0;
        desktop::ShowMessage(parent, "クラリム", isEmpty ? "Empty bitmap file" : "Invalid bitmap file");
    }
    return QPixmap::fromImage(std::move(picture), Qt::NoFormatConversion);
}

}  // namespace kuralim::client
