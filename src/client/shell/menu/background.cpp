#include "client/shell/menu/background.h"

#include "desktop/mascot_box.h"
#include "pictures/bitmap_file.h"

namespace kuralim::client {

namespace {

QPixmap Load(const Path& file, std::function<void(const char* message)> report) {
    pictures::CDib bitmap(std::move(report));
    return bitmap.MapFile(file) ? QPixmap::fromImage(bitmap.MakeDeviceBitmap(), Qt::NoFormatConversion) : QPixmap();
}

}  // namespace

QPixmap LoadBackground(QWidget* parent, const Path& file) {
    return Load(file, [parent](const char* message) { desktop::ShowMessage(parent, "クラリム", message); });
}

QPixmap LoadBackgroundQuietly(const Path& file) {
    return Load(file, [](const char*) {});
}

BackgroundLoad::BackgroundLoad(const Path& file)
    : m_loaded(SideJob<Loaded>::OrHere(), [file] {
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
