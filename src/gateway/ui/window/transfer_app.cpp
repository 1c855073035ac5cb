#include "gateway/ui/window/transfer_app.h"

#include <QTimer>

#include "base/places.h"
#include "desktop/mascot_box.h"
#include "formats/shared_folders.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/provider/line_connection.h"
#include "gateway/core/settings/gateway_settings.h"
#include "gateway/ui/window/transfer_dialog.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {

int CMailTransferApp::InitInstance() {
    constexpr std::size_t kMarkSize = 5;
    if (!ClaimSingleInstance(kGatewayWindowClass)) {
        return 0;
    }
    const Sjis operatorMark = WithoutControlBytes(ToSjis(Arguments().join(' '))).Left(kMarkSize);
    if (operatorMark.empty()) {
        desktop::ShowMessage(nullptr, "確認",
                             "インターネットメール転送のプログラムは、\n先生メニューを使って起動してください。");
        return 0;
    }
    GuardSharedFolders(ProgramFolder());
    GatewaySettings settings = LoadSettings(ProgramFolder());
    if (const Sjis missing = MissingSchoolMessage(settings.paths); !missing.empty()) {
        desktop::ShowMessage(nullptr, "確認", ToQt(missing));
        return -1;
    }
    // The window's going waits for a transfer to end, which a silent server would hold for its whole time-out.
    OnTerminate(LineConnection::BreakOffAll);
    CMailTransferDlg window(std::move(settings), operatorMark);
    connect(&window, &QDialog::finished, this, [] { exit(0); });
    QTimer::singleShot(0, &window, &CMailTransferDlg::OnInitDialog);
    return exec();
}

}  // namespace kuralim::gateway
