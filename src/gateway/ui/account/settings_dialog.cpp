#include "gateway/ui/account/settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "base/profile.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/screen_fit.h"
#include "desktop/window_link.h"
#include "desktop/window_names.h"
#include "gateway/core/spool/transfer.h"
#include "gateway/ui/account/account_dialog.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {
namespace {

using Timing = TransferSchedule::Timing;

constexpr QMargins kUnderRadioButton(28, 0, 0, 6);

QGroupBox* GroupAround(const QString& title, QWidget* content) {
    auto* group = new QGroupBox(title);
    (new QHBoxLayout(group))->addWidget(content);
    return group;
}

}  // namespace

CMailSettingsDlg::CMailSettingsDlg(AdminPaths paths)
    : m_paths(std::move(paths)),
      m_transfers(new QCheckBox("クラリム⇔インターネット間でメールを転送する")),
      m_timing(new QButtonGroup(this)),
      m_logLevel(new QComboBox),
      m_details(new QWidget) {
    setWindowTitle("インターネットメールの設定");
    setWindowIcon(desktop::PictureIcon("gateway/icon"));
    m_logLevel->setAccessibleName("接続記録");
    m_logLevel->addItems({"接続記録を残さない", "接続記録を残す", "詳しい接続記録を残す"});
    auto* account = new desktop::PictureButton("設定", "common/key");
    account->setAccessibleName("メールアカウント情報の設定");
    account->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(desktop::PictureLabel("gateway/icon", {48, 48}));
    top->addWidget(m_transfers, 1);
    auto* details = new QGridLayout(m_details);
    details->setContentsMargins({});
    details->addWidget(CreateTimingGroup(), 0, 0, 1, 2);
    details->addWidget(GroupAround("メールアカウント情報", account), 1, 0);
    details->addWidget(GroupAround("接続記録", m_logLevel), 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_details);
    desktop::AddDialogButtons(*this, *layout, "設定");

    connect(m_transfers, &QCheckBox::clicked, this, &CMailSettingsDlg::OnTransferClicked);
    connect(account, &QPushButton::clicked, this, [this] { m_modified = EditAccount() || m_modified; });
    connect(m_timing, &QButtonGroup::idClicked, this, [this] {
        m_modified = true;
        EnableControls();
    });
    ReadSettings();
    desktop::ScrollOnSmallScreen(*this);
}

QGroupBox* CMailSettingsDlg::CreateTimingGroup() {
    auto* group = new QGroupBox("転送のタイミング");
    auto* layout = new QVBoxLayout(group);
    const auto addChoice = [&](Timing timing, const QString& text) {
        auto* button = new QRadioButton(text);
        button->setAccessibleName(QString(text).remove('\n'));
        m_timing->addButton(button, static_cast<int>(timing));
        layout->addWidget(button);
    };
    addChoice(Timing::OnlyByHand, "先生メニューの「インターネットメール転送」で送受信操作を\n行ったときだけ転送を行う");

    addChoice(Timing::Weekly, "送受信操作のときに加え、次のスケジュールでも転送を行う");
    auto* times = new QFormLayout;
    times->setContentsMargins(kUnderRadioButton);
    const QString labels[] = {"月～金曜日の接続時刻", "土曜日の接続時刻", "日曜日の接続時刻"};
    for (std::size_t days = 0; days < m_times.size(); ++days) {
        m_times[days] = new desktop::EntryField(labels[days], 1024);
        times->addRow(labels[days], m_times[days]);
    }
    layout->addLayout(times);

    addChoice(Timing::EveryFewMinutes, "随時転送を行う");
    m_interval = new desktop::EntryField("分おきに接続", 32);
    m_interval->setFixedWidth(80);
    auto* interval = new QHBoxLayout;
    interval->setContentsMargins(kUnderRadioButton);
    interval->addWidget(m_interval);
    interval->addWidget(new QLabel("分おきに接続"), 1);
    layout->addLayout(interval);
    return group;
}

void CMailSettingsDlg::ReadSettings() {
    m_shown = TransferSchedule::Read(*Profile(m_paths.systemFile).Read());
    const TransferSchedule& schedule = m_shown;
    m_transfers->setChecked(schedule.transfers);
    m_timing->button(static_cast<int>(schedule.timing))->setChecked(true);
    for (std::size_t days = 0; days < m_times.size(); ++days) {
        m_times[days]->SetValue(schedule.times[days]);
    }
    m_interval->SetValue(schedule.interval);
    m_logLevel->setCurrentIndex(schedule.logLevel);
    EnableControls();
}

TransferSchedule CMailSettingsDlg::Entered() const {
    return {.transfers = m_transfers->isChecked(),
            .timing = static_cast<Timing>(m_timing->checkedId()),
            .times = {m_times[0]->Value(), m_times[1]->Value(), m_times[2]->Value()},
            .interval = m_interval->Value(),
            .logLevel = m_logLevel->currentIndex() >= 0 ? m_logLevel->currentIndex() : m_shown.logLevel};
}

void CMailSettingsDlg::EnableControls() {
    const TransferSchedule schedule = Entered();
    m_details->setEnabled(schedule.transfers);
    for (QWidget* field : m_times) {
        field->setEnabled(schedule.timing == Timing::Weekly);
    }
    m_interval->setEnabled(schedule.timing == Timing::EveryFewMinutes);
}

void CMailSettingsDlg::OnTransferClicked(bool ticked) {
    if (!ticked) {
        m_modified = true;
    } else if (!AccountForm::Read(*Profile(m_paths.systemFile).Read()).IsComplete()) {
        m_modified = EditAccount();
        m_transfers->setChecked(m_modified);
    }
    EnableControls();
}

bool CMailSettingsDlg::EditAccount() {
    return CMailAccountDlg(this, m_paths).exec() == Accepted;
}

void CMailSettingsDlg::accept() {
    const TransferSchedule schedule = Entered();
    if (!schedule.HasUsableInterval()) {
        return desktop::ShowMessage(this, "エラー", "専用線接続で0分は設定できません。");
    }
    if (!Profile(m_paths.systemFile).Change([&](IniText& system) { schedule.Write(system, m_shown); })) {
        return desktop::ShowMessage(this, "エラー", ToQt(CannotWriteText(m_paths.systemFile)));
    }
    if (const auto launcher = desktop::FindWindowByClass(desktop::kLauncherWindowClass)) {
        launcher->Post(desktop::kCommandSettingsChanged);
    }
    QDialog::accept();
}

void CMailSettingsDlg::reject() {
    if (!m_modified || desktop::AskQuestion(this, "確認", "設定をせずに終わります。それでいいですか？")) {
        QDialog::reject();
    }
}

}  // namespace kuralim::gateway
