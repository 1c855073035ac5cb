#include "client/shell/menu/background.h"

#include "desktop/mascot_box.h"
#include "pictures/bitmap_file.h"

namespace kuralim::client {

QPixmap LoadBackground(QWidget* parent, const Path& file) {
    pictures::CDib bitmap([parent](const char* message) { desktop::ShowMessage(parent, "クラリム", message); });
    return bitmap.MapFile(file) ? QPixmap::fromImage(bitmap.MakeDeviceBitmap(), Qt::NoFormatConversion) : QPixmap();
}

BackgroundLoad::BackgroundLoad(const Path& file)
    : m_loaded([file] {
          Loaded loaded;
          pictures::CDib bitmap([&loaded](const char* message) { loaded.complaints.emplace_back(message); });
          if (bitmap.MapFile(file)) {
              loaded.picture = bitmap.MakeDeviceBitmap();
          }
          return loaded;
      }) {}

QPixmap BackgroundLoad::Take(QWidget* parent) {
    const Loaded loaded = m_loaded.Take();
    for (const std::string& complaint : loaded.complaints) {
        desktop::ShowMessage(parent, "クラリム", QString::fromStdString(complaint));
    }
    return loaded.picture.isNull() ? QPixmap() : QPixmap::fromImage(loaded.picture, Qt::NoFormatConversion);
}

}  // namespace kuralim::client
