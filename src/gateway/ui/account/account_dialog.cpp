#include "gateway/ui/account/account_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>

#include "base/profile.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "gateway/core/provider/account_check.h"
#include "gateway/core/spool/transfer.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kLongestField = 256;

desktop::EntryField* AddField(QFormLayout& form, const QString& label, const Sjis& value) {
    auto* field = new desktop::EntryField(label, kLongestField);
    field->SetValue(value);
    form.addRow(label, field);
    return field;
}

desktop::EntryField* AddPortField(QFormLayout& form, const QString& label, const Sjis& value) {
    desktop::EntryField* field = AddField(form, label, value);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,256}"), field));
    field->setMaximumWidth(100);
    return field;
}

/// Shows the result of the connection check, whose columns are lined up with blanks.
class CMailCheckDlg : public desktop::MascotBox {
public:
    CMailCheckDlg(QWidget* parent, const Sjis& report) : MascotBox(parent, "動作チェック", {}) {
        auto* text = new QLabel(ToQt(report));
        text->setStyleSheet("font-family: 'Ume Gothic'");
        AddWidget(text);
        AddButton("確認", desktop::kBoxOk);
    }
};

}  // namespace

CMailAccountDlg::CMailAccountDlg(QWidget* parent, AdminPaths paths)
    : QDialog(parent),
      m_paths(std::move(paths)),
      m_stored(AccountForm::Read(*Profile(m_paths.systemFile).Read())),
      m_tabs(new QTabWidget) {
    setWindowTitle("メールアカウント情報の設定");
    m_tabs->setMinimumWidth(460);
    m_tabs->addTab(CreateAccountTab(), "アカウント情報");
    m_tabs->addTab(CreateDetailTab(), "詳細設定");
    auto* check = new desktop::PictureButton("確認", "common/globe");
    check->setAutoDefault(false);
    connect(check, &QPushButton::clicked, this, &CMailAccountDlg::OnCheck);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    desktop::AddDialogButtons(*this, *layout, "設定").row->insertWidget(0, check);
}

QWidget* CMailAccountDlg::CreateAccountTab() {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    m_pop3Host = AddField(*form, "ＰＯＰ３サーバ", m_stored.pop3Host);
    m_smtpHost = AddField(*form, "ＳＭＴＰサーバ", m_stored.smtpHost);
    m_address = AddField(*form, "メールアドレス", m_stored.address);
    m_user = AddField(*form, "アカウント名", m_stored.user);
    m_password = AddField(*form, "パスワード", m_stored.password);
    m_password->setEchoMode(QLineEdit::Password);
    // Tabbing into a field selects all of it, and the next key would wipe it.
    for (QLineEdit* field : {m_pop3Host, m_smtpHost, m_address, m_user, m_password}) {
        connect(qApp, &QApplication::focusChanged, field, [field](QWidget*, QWidget* focused) {
            if (focused == field) {
                field->deselect();
            }
        });
    }
    return tab;
}

QWidget* CMailAccountDlg::CreateDetailTab() {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    form->addRow(desktop::TextLabel("サーバのポート番号", desktop::TextRole::Heading));
    m_smtpPort = AddPortField(*form, "送信メール（SMTP）　：", m_stored.smtpPort);
    m_pop3Port = AddPortField(*form, "受信メール（POP3）　：", m_stored.pop3Port);
    form->addRow(desktop::TextLabel("暗号化(TLS)", desktop::TextRole::Heading));
    // Ticked by itself once a server has spoken TLS: a relay could take the offer out, and the password with it.
    const auto addTlsBox = [&](const QString& text, bool needed) {
        auto* box = new QCheckBox(text);
        box->setChecked(needed);
        connect(box, &QCheckBox::clicked, this, [this, box] { m_tlsClicked.insert(box); });
        form->addRow(box);
        return box;
    };
    m_smtpNeedsTls = addTlsBox("送信メール（SMTP）は暗号化が必要", m_stored.smtpNeedsTls);
    m_pop3NeedsTls = addTlsBox("受信メール（POP3）は暗号化が必要", m_stored.pop3NeedsTls);
    auto* tlsNote = new QLabel("暗号化したサーバには、暗号化なしで何も送りません。");
    tlsNote->setWordWrap(true);
    form->addRow(tlsNote);
    form->addRow(desktop::TextLabel("送信メールサーバ", desktop::TextRole::Heading));
    m_popBeforeSmtp = new QCheckBox("サーバの認証が必要");
    m_popBeforeSmtp->setChecked(m_stored.popBeforeSmtp);
    if (!m_stored.smtpAuth) {
        form->addRow(m_popBeforeSmtp);
        return tab;
    }
    form->addRow(m_popBeforeSmtp, new QLabel("(POPbeforeSMTP)"));

    auto* methods = new QWidget;
    auto* row = new QHBoxLayout(methods);
    auto* login = new QRadioButton("LOGIN");
    m_plain = new QRadioButton("PLAIN");
    row->setContentsMargins({});
    row->addWidget(login);
    row->addWidget(m_plain, 1);
    (m_stored.smtpAuth == SmtpAuthMethod::Plain ? m_plain : login)->setChecked(true);
    m_authenticates = new QCheckBox("SMTP認証が必要");
    m_authenticates->setChecked(m_stored.smtpAuth == SmtpAuthMethod::Login || m_plain->isChecked());
    methods->setEnabled(m_authenticates->isChecked());
    connect(m_authenticates, &QCheckBox::toggled, methods, &QWidget::setEnabled);
    form->addRow(m_authenticates, methods);
    return tab;
}

AccountForm CMailAccountDlg::Entered() const {
    AccountForm form{.pop3Host = m_pop3Host->Value(),
                     .smtpHost = m_smtpHost->Value(),
                     .address = m_address->Value(),
                     .user = m_user->Value(),
                     .password = m_password->Value(),
                     .smtpPort = m_smtpPort->Value(),
                     .pop3Port = m_pop3Port->Value(),
                     .popBeforeSmtp = m_popBeforeSmtp->isChecked(),
                     .smtpNeedsTls = m_smtpNeedsTls->isChecked(),
                     .pop3NeedsTls = m_pop3NeedsTls->isChecked(),
                     .smtpTlsUnticked = !m_smtpNeedsTls->isChecked() && m_tlsClicked.contains(m_smtpNeedsTls),
                     .pop3TlsUnticked = !m_pop3NeedsTls->isChecked() && m_tlsClicked.contains(m_pop3NeedsTls)};
    if (m_authenticates) {
        const SmtpAuthMethod marked = m_plain->isChecked() ? SmtpAuthMethod::Plain : SmtpAuthMethod::Login;
        form.smtpAuth = m_authenticates->isChecked() ? marked : SmtpAuthMethod::None;
    }
    return form;
}

bool CMailAccountDlg::HasRequiredFields(bool forCheck) {
    std::pair<QLineEdit*, QString> required[] = {
        {m_pop3Host, "ＰＯＰ３サーバが入力されていません。"}, {m_smtpHost, "ＳＭＴＰサーバが入力されていません。"},
        {m_address, "メールアドレスが入力されていません。"},  {m_user, "アカウント名が入力されていません。"},
        {m_smtpPort, "SMTPが入力されていません。"},           {m_pop3Port, "POP3が入力されていません。"}};
    if (forCheck) {
        std::swap(required[2], required[3]);
    }
    for (const auto& [field, message] : required) {
        if (field->text().isEmpty()) {
            desktop::ShowMessage(this, "エラー", message);
            m_tabs->setCurrentWidget(field->parentWidget());
            field->setFocus();
            return false;
        }
    }
    return true;
}

bool CMailAccountDlg::Save(bool forCheck) {
    if (!HasRequiredFields(forCheck)) {
        return false;
    }
    const std::optional<Path> unwritten = Entered().Save(m_paths);
    if (unwritten) {
        desktop::ShowMessage(this, "エラー", ToQt(CannotWriteText(*unwritten)));
    }
    return !unwritten;
}

void CMailAccountDlg::OnCheck() {
    if (!Save(true)) {
        return;
    }
    auto report = std::make_shared<Sjis>();
    auto spoken = std::make_shared<TlsSpoken>();
    m_waiting.emplace();
    setEnabled(false);
    m_background.Run(
        [report, spoken, account = MailAccount::Read(*Profile(m_paths.systemFile).Read())] {
            *report = CheckAccount(account, spoken.get());
        },
        [this, report, spoken] {
            m_waiting.reset();
            setEnabled(true);
            // As the gateway would at its first exchange, and at once, as the check saved the rest.
            for (const auto& [box, spoke, server] : {std::tuple(m_smtpNeedsTls, spoken->smtp, MailServer::Smtp),
                                                     std::tuple(m_pop3NeedsTls, spoken->pop3, MailServer::Pop3)}) {
                if (spoke && !box->isChecked() && RememberTls(m_paths.systemFile, server)) {
                    box->setChecked(true);
                }
            }
            CMailCheckDlg(this, *report).Run();
        },
        [this](std::exception_ptr thrown) {
            // The check only reads the account and talks to its servers.
            m_waiting.reset();
            setEnabled(true);
            desktop::ShowMessage(this, "確認", ToQt(ThrownText(thrown)));
        });
}

void CMailAccountDlg::accept() {
    if (Save()) {
        QDialog::accept();
    }
}

void CMailAccountDlg::reject() {
    if (isEnabled()) {
        QDialog::reject();
    }
}

}  // namespace kuralim::gateway
