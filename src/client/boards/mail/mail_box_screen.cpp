#include "client/boards/mail/mail_box_screen.h"

#include <QBoxLayout>

#include "client/boards/addresses/address_book_screen.h"
#include "client/boards/mail/mail_commands.h"
#include "client/boards/mail/postcard.h"
#include "client/shell/handoff/hand_off.h"
#include "desktop/application.h"

namespace kuralim::client {

CMailBoxDlg::CMailBoxDlg(QWidget* parent, ClientState& state)
    : Screen(parent, state, "電子メール", "boards/letterbox_empty"),
      m_timer(state.settings.config.mailCheckTime,
              [this] {
                  if (CheckNewMail() && ShowsReceivedMail()) {
                      RefreshList();
                  }
              }),
      m_mails(new RowList("手紙")),
      m_notes(new NotePicker(state)),
      m_postcard(new Postcard(state)) {
    AddButtons();
    Body().addWidget(m_mails);
    Body().addWidget(m_notes);
    Body().addWidget(m_postcard, 0, Qt::AlignCenter);
    ConnectControls();

    m_mails->SetColumns(MailColumns(m_folder));
    m_mails->SetSorting(MailSortKeys(m_folder), InitialMailOrder());
    RefreshList();
    ShowMode();
    m_timer.Start();
}

void CMailBoxDlg::AddButtons() {
    const auto enter = [this](Mode mode) { return [this, mode] { EnterMode(mode); }; };
    AddModeButton("読もう", "common/read", enter(Mode::Reading))->setChecked(true);
    AddModeButton("送ろう", "common/send", enter(Mode::ChoosingNote));
    AddModeButton("その他", "common/settings", enter(Mode::Copying));
    m_copy = AddSubModeButton("コピー", "common/copy", enter(Mode::Copying));
    m_otherButtons = {
        m_copy,
        AddSubModeButton("すてよう", "common/trash", enter(Mode::ThrowingAway)),
        AddSubModeButton(m_state.UsesKanji() ? "届いたかな？" : "とどいたかな？", "boards/delivered",
                         enter(Mode::CheckingDelivery)),
        AddToolButton(
            "アドレス帳", "common/address_book",
            [this] {
                const PollTimer::Pause pause(m_timer);
                CAddressBookDlg(this, m_state, AddressBookKind::Everyone, CAddressBookDlg::Purpose::Manage).exec();
            }),
    };
}

void CMailBoxDlg::ConnectControls() {
    Emblem().setShortcut(Qt::Key_F5);
    connect(&Emblem(), &QPushButton::clicked, this, [this] {
        if (CheckNewMail() && m_mode == Mode::Reading) {
            RefreshList();
        }
    });
    m_mails->onDecide = m_notes->onDecide = [this] { Decide(); };
    m_mails->onDeleteKey = [this] {
        if (m_mode == Mode::ThrowingAway) {
            Decide();
        }
    };
    m_postcard->onPlaceChanged = [this] { ShowMode(); };
    m_postcard->onDatedMail = [this](const OutgoingMail& mail) { Send(mail); };
    m_postcard->pickAddress = [this](AddressBookKind book) {
        const PollTimer::Pause pause(m_timer);
        return CAddressBookDlg(this, m_state, book, CAddressBookDlg::Purpose::Pick).PickEntry();
    };
}

void CMailBoxDlg::reject() {
    if (MayLeaveScreen(*this, m_state, "\nメールの返事を書いてるよ。")) {
        m_timer.Stop();
        Screen::reject();
    }
}

void CMailBoxDlg::Decide() {
    if (m_mode == Mode::ChoosingNote) {
        ChooseNote();
    } else if (m_mode == Mode::Addressing) {
        if (const auto mail = m_postcard->CheckDestination()) {
            Send(*mail);
        }
    } else if (const auto row = m_mails->Current()) {
        if (m_mode == Mode::Reading) {
            OpenMail(*row);
            RefreshList();
        } else if (m_mode == Mode::Copying) {
            CopyMailToDisk(*row);
        } else if (m_mode == Mode::ThrowingAway) {
            DeleteMail(*row);
        }
        m_mails->setFocus();
    }
}

bool CMailBoxDlg::ShowsReceivedMail() const {
    return m_mode == Mode::Reading || m_mode == Mode::Copying || m_mode == Mode::ThrowingAway;
}

void CMailBoxDlg::EnterMode(Mode mode) {
    if (mode == m_mode) {
        return;
    }
    const bool showedReceivedMail = ShowsReceivedMail();
    m_mode = mode;
    if (mode == Mode::ChoosingNote) {
        m_notes->ListNotes();
        m_postcard->Reset();
    } else if (mode == Mode::CheckingDelivery) {
        SwitchList(MailFolder::Sent);
    } else if (!showedReceivedMail) {
        SwitchList(MailFolder::Received);
    }
    ShowMode();
}

void CMailBoxDlg::ShowMode() {
    CheckNewMail();
    const bool isAddressing = m_mode == Mode::Addressing;
    const bool isSending = isAddressing || m_mode == Mode::ChoosingNote;
    m_mails->setVisible(!isSending);
    m_notes->setVisible(m_mode == Mode::ChoosingNote);
    m_postcard->setVisible(isAddressing);
    for (QPushButton* button : m_otherButtons) {
        button->setVisible(!isSending && m_mode != Mode::Reading);
    }
    if (m_mode == Mode::Copying) {
        m_copy->setChecked(true);
    }
    DecideButton().setVisible(m_mode != Mode::CheckingDelivery);
    DecideButton().setText(isAddressing ? "ポストへ" : "決めた");
    DecideButton().setAccessibleName(DecideButton().text());
    DecideButton().SetPicture(isAddressing ? "boards/post_box" : "common/ok");
    SetSection(isSending ? Sjis("送ろう") : m_mode == Mode::Reading ? Sjis("読もう") : Sjis("その他"));
    ShowGuide();
    if (isAddressing) {
        m_postcard->FocusReceiver();
    } else {
        (isSending ? m_notes : m_mails)->setFocus();
    }
}

void CMailBoxDlg::ShowGuide() {
    switch (m_mode) {
    case Mode::Reading:
        return SetGuide("どれを読む？（手紙をえらんで「決めた」をおそう）",
                        "どれを読む？（手紙を選んで「決めた」をおそう）");
    case Mode::ChoosingNote:
        return SetGuide("どれを送る？（ノートをえらんで「決めた」をおそう）",
                        "どれを送る？（ノートを選んで「決めた」をおそう）");
    case Mode::Addressing:
        if (m_postcard->IsInternet()) {
            return SetGuide("｢アドレス帳｣の｢どこ｣へ送る？あて先をえらんだら｢ポストへ｣ボタンをクリック",
                            "｢アドレス帳｣の｢どこ｣へ送る？あて先を選んだら｢ポストへ｣ボタンをクリック");
        }
        return SetGuide("｢どこ｣の｢だれ｣へ送る？あて先をえらんだら｢ポストへ｣ボタンをクリック",
                        "｢どこ｣の｢だれ｣へ送る？あて先を選んだら｢ポストへ｣ボタンをクリック");
    case Mode::Copying:
        return SetGuide("どれをコピーする？（手紙をえらんで「決めた」をおそう）",
                        "どれをコピーする？（手紙を選んで「決めた」をおそう）");
    case Mode::ThrowingAway:
        return SetGuide("どれをすてる？（手紙をえらんで「決めた」をおそう）",
                        "どれをすてる？（手紙を選んで「決めた」をおそう）");
    case Mode::CheckingDelivery:
        return SetGuide("送った手紙はとどいたかな？　読まれた日をたしかめよう。",
                        "送った手紙は届いたかな？　読まれた日を確かめよう。");
    }
}

void CMailBoxDlg::SwitchList(MailFolder folder) {
    if (folder != m_folder) {
        m_folder = folder;
        m_mails->SetColumns(MailColumns(folder));
        m_mails->SetSorting(MailSortKeys(folder), std::exchange(m_otherOrder, m_mails->Order()));
    }
    RefreshList();
}

void CMailBoxDlg::RefreshList() {
    const desktop::WaitCursor wait;
    const bool isReceived = m_folder == MailFolder::Received;
    if (const auto mails = isReceived ? NetMailList(m_state.link) : NetMailStatus(m_state.link)) {
        m_mails->Reload(MailRows(*mails, m_folder),
                        isReceived ? Sjis("手紙はとどいていません。") : Sjis("手紙はおくっていません。"));
    } else {
        m_mails->SetRows({});
    }
    CheckNewMail();
}

bool CMailBoxDlg::CheckNewMail() {
    const bool waits = m_state.link.HasNewMail();
    Emblem().setIcon(desktop::PictureIcon(waits ? "boards/letterbox_full" : "boards/letterbox_empty"));
    Emblem().setAccessibleName(waits ? "新しい手紙があります" : "新しい手紙はありません");
    return waits;
}

}  // namespace kuralim::client
