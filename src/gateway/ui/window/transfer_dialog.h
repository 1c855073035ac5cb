#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "desktop/application.h"
#include "desktop/window_link.h"
#include "gateway/core/spool/recipients.h"
#include "gateway/core/spool/transfer.h"
#include "gateway/ui/window/background.h"
#include "gateway/ui/window/mail_list_view.h"

class QGroupBox;
class QRadioButton;

namespace kuralim::desktop {
class PictureButton;
}

namespace kuralim::gateway {

class CProgressDlg;

inline constexpr char kGatewayWindowClass[] = "KuralimPostman";

/// POSTMAN's window: the mail that waits for a teacher, and the records of what has passed.
class CMailTransferDlg : public QDialog, private Watcher {
public:
    CMailTransferDlg(GatewaySettings settings, const Sjis& operatorMark);

    /// Shows the window and builds the first list, which already sends what the rules let pass.
    void OnInitDialog();
    void reject() override;

private:
    void CreateControls();
    void EnableControls();
    /// Runs `work` off the window thread with the controls disabled, and then shows what it complained of and goes on
    /// with `then`. Where `work` throws, tells and logs it, and goes on with `afterThrow` in place of `then`; none
    /// lists the mail anew, for the work may have ended anywhere.
    void Work(const QString& progress, std::function<void()> work, std::function<void()> then = {},
              std::function<void()> afterThrow = {});
    void TellThrown(std::exception_ptr thrown);
    void Complain(const Sjis& caption, const Sjis& text) override;
    void ShowProgress(const Sjis& text) override;

    void OnSendWait();
    void OnReceiveWait();
    void OnRecords();
    void ShowView(Direction direction, ListKind kind);
    /// `then` once the list is there.
    void RefreshList(int position = 0, std::function<void()> then = {});

    void OnListDblClk();
    void ProcessSelected();
    void SendSelected();
    void ReceiveSelected(bool redirects);
    struct Receiving;
    /// Receives the rows from the next on, one at a time.
    void ReceiveNext(std::shared_ptr<Receiving> receiving);
    void OnDelete();
    struct Deleting;
    void DeleteNext(std::shared_ptr<Deleting> deleting);
    void OnShowNote();
    void OnOtherSettings();

    GatewaySettings m_settings;
    TransferLog m_log;
    Transfer m_transfer;
    Direction m_direction = Direction::Send;
    ListKind m_kind = ListKind::Waiting;
    bool m_busy = false;
    /// Caption and text. Belongs to the working thread while there is one.
    std::vector<std::pair<Sjis, Sjis>> m_complaints;
    std::optional<desktop::WaitCursor> m_waiting;

    QRadioButton* m_sendWait = nullptr;
    QRadioButton* m_receiveWait = nullptr;
    QRadioButton* m_records = nullptr;
    QGroupBox* m_group = nullptr;
    MailListView* m_list = nullptr;
    desktop::PictureButton* m_process = nullptr;
    desktop::PictureButton* m_delete = nullptr;
    /// Usable whenever no transfer runs.
    std::vector<QWidget*> m_otherControls;
    CProgressDlg* m_progress;
    desktop::WindowLink m_link;
    /// Last, so that a transfer has ended before what it uses goes.
    BackgroundWork m_background;
};

}  // namespace kuralim::gateway
