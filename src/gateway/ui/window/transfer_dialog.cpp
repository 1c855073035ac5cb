#include "gateway/ui/window/transfer_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "base/process.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "desktop/window_names.h"
#include "formats/japanese_text.h"
#include "gateway/core/spool/fetching.h"
#include "gateway/core/spool/inbox.h"
#include "gateway/core/spool/outbox.h"
#include "gateway/ui/window/dialogs.h"
#include "gateway/ui/window/recipient_dialog.h"
#include "gateway/ui/window/settings_sheet.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {
namespace {

using desktop::PictureButton;

Path StagedNote() {
    return TempFolder() / "NOTEDATA.NTD";
}

Sjis ShortSubject(const Sjis& subject) {
    constexpr std::size_t kWidth = 38;
    const Sjis text = TrimBlanks(subject);
    return text.size() <= kWidth ? text : text.Left(kWidth - 4) + "...";
}

}  // namespace

CMailTransferDlg::CMailTransferDlg(GatewaySettings settings, const Sjis& operatorMark)
    : m_settings(std::move(settings)),
      m_log(StartTransferLog(m_settings, SystemClock())),
      m_transfer{m_settings, m_log, *this, SystemClock(), operatorMark},
      m_progress(new CProgressDlg(this)),
      m_link(*this, kGatewayWindowClass, [](const desktop::WindowCommand& command) {
          if (command.id == desktop::kCommandViewerClosed) {
              RemoveFile(StagedNote()).Ignore();
          }
      }) {
    setWindowTitle("インターネットメール転送");
    setWindowIcon(desktop::PictureIcon("gateway/icon"));
    CreateControls();
    desktop::FitOnScreen(*this, {940, 540});
}

void CMailTransferDlg::CreateControls() {
    const auto radio = [this](const QString& text, void (CMailTransferDlg::*handler)()) {
        auto* button = new QRadioButton(text);
        connect(button, &QRadioButton::clicked, this, handler);
        return button;
    };
    const auto button = [this](const QString& text, const QString& picture, void (CMailTransferDlg::*handler)()) {
        auto* made = new PictureButton(text, picture);
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, handler);
        return made;
    };
    m_sendWait = radio("送信待ち", &CMailTransferDlg::OnSendWait);
    m_receiveWait = radio("受信待ち", &CMailTransferDlg::OnReceiveWait);
    m_records = radio("送信記録", &CMailTransferDlg::OnRecords);
    PictureButton* other = button("その他", "common/settings", &CMailTransferDlg::OnOtherSettings);
    PictureButton* finish = button("終了", "common/finish", &CMailTransferDlg::reject);
    m_list = new MailListView;
    m_process = button("送信", "common/send", &CMailTransferDlg::ProcessSelected);
    PictureButton* look = button("内容の表示", "common/eye", &CMailTransferDlg::OnShowNote);
    m_delete = button("削除", "common/trash", &CMailTransferDlg::OnDelete);
    m_otherControls = {m_sendWait, m_receiveWait, m_records, other, finish, look};
    m_sendWait->setChecked(true);
    connect(m_list, &QTreeWidget::doubleClicked, this, &CMailTransferDlg::OnListDblClk, Qt::QueuedConnection);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(desktop::PictureLabel("gateway/icon", {48, 48}));
    top->addWidget(m_sendWait);
    top->addWidget(m_receiveWait);
    top->addWidget(m_records);
    top->addStretch();
    top->addWidget(other);
    top->addWidget(finish);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_process);
    actions->addWidget(look);
    actions->addWidget(m_delete);
    actions->addStretch();
    m_group = new QGroupBox;
    auto* inGroup = new QVBoxLayout(m_group);
    inGroup->addLayout(actions);
    inGroup->addWidget(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_group);
    m_process->setDefault(true);
}

void CMailTransferDlg::OnInitDialog() {
    show();
    ShowView(Direction::Send, ListKind::Waiting);
    desktop::BringToFront(*this);
}

void CMailTransferDlg::reject() {
    if (m_busy) {
        return;
    }
    for (const FileInfo& file : ListFiles(m_settings.FetchedFolder(), "*.NTD")) {
        RemoveFile(file.path).Ignore();
    }
    RemoveFile(StagedNote()).Ignore();
    QDialog::reject();
}

void CMailTransferDlg::EnableControls() {
    for (QWidget* control : m_otherControls) {
        control->setEnabled(!m_busy);
    }
    m_process->setEnabled(!m_busy && m_kind == ListKind::Waiting);
    m_delete->setEnabled(m_process->isEnabled());
}

void CMailTransferDlg::Work(const QString& progress, std::function<void()> work, std::function<void()> then,
                            std::function<void()> afterThrow) {
    m_list->setFocus();
    m_busy = true;
    EnableControls();
    m_progress->SetText(progress);
    m_waiting.emplace();
    const auto ended = [this] {
        m_waiting.reset();
        m_progress->hide();
        m_busy = false;
        EnableControls();
        // Only now, so that an unanswered message never keeps the spool locked or the provider waiting.
        for (const auto& [caption, text] : std::exchange(m_complaints, {})) {
            desktop::ShowMessage(this, ToQt(caption), ToQt(text));
        }
    };
    m_background.Run(
        std::move(work),
        [ended, then = std::move(then)] {
            ended();
            if (then) {
                then();
            }
        },
        [this, ended, afterThrow = std::move(afterThrow)](std::exception_ptr thrown) {
            ended();
            TellThrown(thrown);
            if (afterThrow) {
                afterThrow();
            } else {
                RefreshList();
            }
        });
}

void CMailTransferDlg::TellThrown(std::exception_ptr thrown) {
    const Sjis text = ThrownText(thrown);
    // The list that follows shows what the work left; the log keeps what the message only says.
    m_log.WriteNotice(text.Replaced("\n", " "));
    desktop::ShowMessage(this, "確認", ToQt(text));
}

void CMailTransferDlg::Complain(const Sjis& caption, const Sjis& text) {
    m_complaints.emplace_back(caption, text);
}

void CMailTransferDlg::ShowProgress(const Sjis& text) {
    m_background.Tell([this, text] { m_progress->SetText(ToQt(text)); });
}

void CMailTransferDlg::OnSendWait() {
    if (m_direction != Direction::Send || m_kind != ListKind::Waiting) {
        ShowView(Direction::Send, ListKind::Waiting);
    }
}

void CMailTransferDlg::OnReceiveWait() {
    ShowView(Direction::Receive, ListKind::Waiting);
}

void CMailTransferDlg::OnRecords() {
    ShowView(m_direction, ListKind::Records);
}

void CMailTransferDlg::ShowView(Direction direction, ListKind kind) {
    const bool sends = direction == Direction::Send;
    const bool fetches = !sends && kind == ListKind::Waiting;
    m_direction = direction;
    m_kind = kind;
    m_group->setTitle(sends ? "送信待ち" : "受信待ち");
    m_records->setText(sends ? "送信記録" : "受信記録");
    m_process->setText(sends ? "送信" : "受信");
    m_process->setAccessibleName(m_process->text());
    m_process->SetPicture(sends ? "common/send" : "common/mail");
    m_list->SetLayout(direction, kind, fetches ? "◆受信中です。しばらくお待ちください。" : "");
    if (fetches) {
        // A fetch cut short may leave mail stored that is not yet known as fetched, nor deleted at the server: taken
        // in now, it would be taken again from the server. The next fetch settles it first.
        Work(
            "接続中です。", [this] { FetchMail(m_transfer); }, [this] { RefreshList(); },
            [this] { m_list->SetLayout(m_direction, m_kind); });
    } else {
        RefreshList();
    }
}

void CMailTransferDlg::RefreshList(int position, std::function<void()> then) {
    const bool sends = m_direction == Direction::Send;
    const ListKind kind = m_kind;
    auto list = std::make_shared<MailList>();
    Work(
        kind == ListKind::Records ? "処理中"
        : sends                   ? "送信待ちリスト作成中"
                                  : "処理中です。",
        [this, list, sends, kind] {
            *list = sends ? Outbox(m_transfer).BuildSendList(kind) : Inbox(m_transfer).BuildReceiveList(kind);
        },
        [this, list, position, then = std::move(then)] {
            if (list->rows.empty() && !list->sound) {
                // Mail may well be waiting, so the list must not say that there is none.
                m_list->SetLayout(m_direction, m_kind);
            } else {
                m_list->SetRows(std::move(list->rows), position);
            }
            if (then) {
                then();
            }
        },
        [this] { m_list->SetLayout(m_direction, m_kind); });
}

void CMailTransferDlg::OnListDblClk() {
    if (m_busy) {
        return;
    }
    if (m_kind == ListKind::Records) {
        OnShowNote();
    } else {
        ProcessSelected();
    }
}

void CMailTransferDlg::ProcessSelected() {
    if (m_list->SelectedRows().empty()) {
        return;
    }
    if (m_direction == Direction::Send) {
        SendSelected();
    } else {
        ReceiveSelected(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    }
}

void CMailTransferDlg::SendSelected() {
    const std::vector<MailRow> rows = m_list->SelectedRows();
    const int position = m_list->FirstSelectedPosition();
    if (!CConfirmDlg(this, "送信します。よろしいですか？").Ask()) {
        return;
    }
    auto sent = std::make_shared<std::optional<std::size_t>>();
    Work(
        "送信中です。", [this, rows, sent] { *sent = Outbox(m_transfer).SendByHand(rows); },
        [this, count = rows.size(), sent, position] {
            if (!*sent) {
                return;
            }
            const bool all = **sent == count;
            CNoticeDlg(this,
                       all          ? "送信しました。"
                       : **sent > 0 ? "一部送信できませんでした。"
                                    : "送信できませんでした。",
                       all)
                .Run();
            RefreshList(position);
        });
}

struct CMailTransferDlg::Receiving {
    std::vector<MailRow> rows;
    std::size_t next = 0;
    bool redirects = false;
    int position = 0;
};

void CMailTransferDlg::ReceiveSelected(bool redirects) {
    auto receiving =
        std::make_shared<Receiving>(Receiving{m_list->SelectedRows(), 0, redirects, m_list->FirstSelectedPosition()});
    if (!redirects && !CConfirmDlg(this, "受信します。よろしいですか？").Ask()) {
        return;
    }
    ReceiveNext(std::move(receiving));
}

void CMailTransferDlg::ReceiveNext(std::shared_ptr<Receiving> receiving) {
    const auto finish = [this, receiving](bool received) {
        RefreshList(receiving->position, [this, receiving, received] {
            if (received) {
                CNoticeDlg(this, "受信しました。", true).Run();
            }
        });
    };
    const std::size_t i = receiving->next;
    if (i == receiving->rows.size()) {
        return finish(true);
    }
    const MailRow& row = receiving->rows[i];
    const auto redirection = receiving->redirects ? CRecipientDlg(this, m_settings, row.subject).Ask() : std::nullopt;
    if (receiving->redirects && !(redirection && CConfirmDlg(this, "受信します。よろしいですか？").Ask())) {
        return finish(false);
    }
    auto received = std::make_shared<bool>(false);
    Work(
        ToQt(Format("受信中です。(%d/%d)\n『%s』", i + 1, receiving->rows.size(), row.subject)),
        [this, file = row.file, redirection, received] {
            *received = Inbox(m_transfer).ReceiveByHand(file, redirection);
        },
        [this, receiving, received, finish] {
            if (!*received) {
                return finish(false);
            }
            ++receiving->next;
            ReceiveNext(receiving);
        });
}

struct CMailTransferDlg::Deleting {
    std::vector<MailRow> rows;
    std::size_t next = 0;
    int position = 0;
};

void CMailTransferDlg::OnDelete() {
    DeleteNext(std::make_shared<Deleting>(Deleting{m_list->SelectedRows(), 0, m_list->FirstSelectedPosition()}));
}

void CMailTransferDlg::DeleteNext(std::shared_ptr<Deleting> deleting) {
    const bool changed = deleting->next > 0;
    if (deleting->next == deleting->rows.size()) {
        if (changed) {
            RefreshList(deleting->position);
        }
        return;
    }
    const MailRow& row = deleting->rows[deleting->next];
    const Sjis question = Format("「%s」\nを削除します。よろしいですか？", ShortSubject(row.subject));
    if (!CDeleteConfirmDlg(this, ToQt(question)).Ask()) {
        if (changed) {
            RefreshList(deleting->position);
        }
        return;
    }
    Work(
        "処理中",
        [this, file = row.file, sends = m_direction == Direction::Send] {
            sends ? Outbox(m_transfer).Delete(file) : Inbox(m_transfer).Delete(file);
        },
        [this, deleting] {
            ++deleting->next;
            DeleteNext(deleting);
        });
}

void CMailTransferDlg::OnShowNote() {
    const std::vector<MailRow> rows = m_list->SelectedRows();
    if (rows.empty()) {
        return;
    }
    const Path viewer = SiblingProgram("KRBROWS.EXE");
    const QString noViewer = ToQt(Format("KRBROWS.EXEがありません。\n%s\nにコピーして下さい。", viewer.Parent()));
    if (!IsFile(viewer)) {
        return desktop::ShowMessage(this, "確認", noViewer);
    }
    const Path note = StagedNote();
    auto staged = std::make_shared<bool>(false);
    Work(
        "処理中",
        [this, mail = rows.front().file, note, staged, sends = m_direction == Direction::Send] {
            RemoveFile(note).Ignore();
            *staged = sends ? Outbox(m_transfer).StageNote(mail, note) : Inbox(m_transfer).StageNote(mail, note);
        },
        [this, note, staged, viewer, noViewer] {
            if (!*staged) {
                desktop::ShowMessage(this, "確認", "クラリムのノートデータファイルではありません。");
            } else if (const auto window = desktop::FindWindowByClass(desktop::kViewerWindowClass)) {
                window->Raise();
            } else if (!Process::Start(viewer, {note.Native()})) {
                desktop::ShowMessage(this, "確認", noViewer);
            }
        });
}

void CMailTransferDlg::OnOtherSettings() {
    if (OtherSettingsSheet(this, Profile(m_settings.paths.systemFile)).exec() != Accepted) {
        return;
    }
    m_settings.ReloadRules();
    if (const auto client = desktop::FindWindowByClass(desktop::kClientWindowClass)) {
        client->Post(desktop::kCommandSettingsChanged);
    }
}

}  // namespace kuralim::gateway
