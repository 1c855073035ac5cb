#include "client/shell/menu/background.h"

#include "base/files.h"
#include "desktop/mascot_box.h"

namespace kuralim::client {

QPixmap LoadBackground(QWidget* parent, const Path& file) {
    const Bytes bytes = ReadFile(file).ValueOr({});
    QPixmap picture;
    if (!picture.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "BMP")) {
        desktop::ShowMessage(parent, "クラリム", bytes.empty() ? "Empty bitmap file" : "Invalid bitmap file");
    }
    return picture;
}

}  // namespace kuralim::client
