#include "client/shell/menu/background.h"

#include "desktop/mascot_box.h"
#include "imaging/pictures/bitmap_file.h"

namespace kuralim::client {

QPixmap LoadBackground(QWidget* parent, const Path& file) {
    pictures::CDib bitmap([parent](const char* message) { desktop::ShowMessage(parent, "クラリム", message); });
    return bitmap.MapFile(file) ? QPixmap::fromImage(bitmap.MakeDeviceBitmap(), Qt::NoFormatConversion) : QPixmap();
}

}  // namespace kuralim::client
