#pragma once

#include "client/boards/mail/mail_rows.h"
#include "client/boards/mail/outgoing_mail.h"
#include "client/shell/frame/screen.h"
#include "client/shell/helpers/poll_timer.h"

namespace kuralim::client {

class NotePicker;
class Postcard;
class RowList;

/// The screen "電子メール": reading, sending, copying and throwing away mail, and seeing whether sent mail was read.
class CMailBoxDlg : public Screen {
public:
    CMailBoxDlg(QWidget* parent, ClientState& state);

    void reject() override;

private:
    enum class Mode { Reading, ChoosingNote, Addressing, Copying, ThrowingAway, CheckingDelivery };

    void AddButtons();
    void ConnectControls();
    void Decide() override;
    void OnCommand(const desktop::WindowCommand& command) override;

    void EnterMode(Mode mode);
    void ShowMode();
    void ShowGuide();
    bool ShowsReceivedMail() const;

    void SwitchList(MailFolder folder);
    /// Keeps the order and the selection.
    void RefreshList();
    bool CheckNewMail();

    // What the user does with mail, in mail_box_actions.cpp.
    void OpenMail(const Row& row);
    void CopyMailToDisk(const Row& row);
    void DeleteMail(const Row& row);
    void ChooseNote();
    void Send(const OutgoingMail& mail);
    void StartReply();
    void SendReply();

    Mode m_mode = Mode::Reading;
    MailFolder m_folder = MailFolder::Received;
    /// The order of the list that is not shown.
    SortOrder m_otherOrder = InitialMailOrder();
    /// The header record of the mail that was last given to the viewer.
    CTagRecord m_opened;
    PollTimer m_timer;

    RowList* m_mails;
    NotePicker* m_notes;
    Postcard* m_postcard;
    QPushButton* m_copy = nullptr;
    std::vector<QPushButton*> m_otherButtons;
};

}  // namespace kuralim::client
