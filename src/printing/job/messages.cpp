#include "printing/job/messages.h"

#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::printing {

void ShowMessage(QWidget* owner, const Sjis& text) {
    desktop::ShowMessage(owner, "確認", ToQt(text));
}

}  // namespace kuralim::printing
