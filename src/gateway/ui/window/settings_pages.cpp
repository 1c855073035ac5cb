#include "gateway/ui/window/settings_pages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "desktop/entry_field.h"
#include "gateway/core/mail/addresses.h"
#include "gateway/core/settings/rule_settings.h"
#include "gateway/ui/window/dialogs.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {
namespace {

constexpr char kSection[] = "Postman";
constexpr int kIndent = 24;

// MinnaAddress
constexpr int kSharesNothing = 0;
constexpr int kAcceptsAllSchools = 1;
constexpr int kAcceptsSomeSchools = 2;

QCheckBox* AddBox(QBoxLayout& layout, const QString& text, bool ticked) {
    auto* box = new QCheckBox(text);
    box->setAccessibleName(QString(text).remove('\n'));
    box->setChecked(ticked);
    layout.addWidget(box);
    return box;
}

QBoxLayout& AddIndented(QBoxLayout& layout) {
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(kIndent, 0, 0, 0);
    layout.addLayout(inner);
    return *inner;
}

}  // namespace

/// The boxes of one rule set, in the order of its flags. The first, "すべて", makes the others pointless.
class RuleGroup : public QGroupBox {
public:
    RuleGroup(const QString& title, const QStringList& labels, const IniText& system, RuleKeys keys)
        : QGroupBox(title), m_keys(std::move(keys)), m_addresses(new QPlainTextEdit) {
        const RuleSet rules = RuleSet::Read(system, m_keys);
        auto* boxes = new QVBoxLayout;
        for (int place = 0; place < m_keys.count; ++place) {
            m_boxes.push_back(AddBox(*boxes, labels.at(place), rules.flags.at(place)));
            connect(m_boxes.back(), &QCheckBox::toggled, this, &RuleGroup::EnableControls);
        }
        boxes->addStretch();
        if (m_keys.alwaysOnPlace >= 0) {
            m_boxes.at(m_keys.alwaysOnPlace)->hide();
        }
        // The box that governs the list stands above it, beside the others.
        QCheckBox* listed = m_boxes.at(m_keys.listedPlace);
        boxes->removeWidget(listed);
        m_addresses->setAccessibleName(title + "のアドレス");
        m_addresses->setTabChangesFocus(true);
        m_addresses->setPlainText(ToQt(Join(rules.addresses, "\n")));
        m_addresses->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        m_addresses->setMinimumSize(280, 70);
        auto* list = new QVBoxLayout;
        list->addWidget(listed);
        list->addWidget(m_addresses, 1);

        auto* layout = new QHBoxLayout(this);
        layout->addLayout(boxes, 3);
        layout->addLayout(list, 2);
        EnableControls();
    }

    void Write(IniText& system) const {
        RuleSet rules{.addresses = ToSjis(m_addresses->toPlainText()).Replaced(" ", "").Words("\r\n")};
        for (const QCheckBox* box : m_boxes) {
            rules.flags.push_back(box->isChecked());
        }
        rules.Write(system, m_keys);
    }

private:
    void EnableControls() {
        const bool choosy = !m_boxes.front()->isChecked();
        std::for_each(m_boxes.begin() + 1, m_boxes.end(), [choosy](QCheckBox* box) { box->setEnabled(choosy); });
        m_addresses->setEnabled(choosy && m_boxes.at(m_keys.listedPlace)->isChecked());
    }

    RuleKeys m_keys;
    std::vector<QCheckBox*> m_boxes;
    QPlainTextEdit* m_addresses;
};

void RulePage::SetGroups(RuleGroup* schools, RuleGroup* internet) {
    m_groups = {schools, internet};
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(schools);
    layout->addWidget(internet);
}

void RulePage::Write(IniText& system) const {
    for (const RuleGroup* group : m_groups) {
        group->Write(system);
    }
}

SndEnvDlg::SndEnvDlg(const IniText& system) {
    SetGroups(
        new RuleGroup("・クラリム導入校へのメールの自動送信",
                      {"すべて", "個人でなく掲示板へ送るもの", "先生が送ったもの", "以下のアドレスへ送るもの",
                       "インターネット掲示板の掲示"},
                      system, ToSchoolKeys()),
        new RuleGroup("・一般のインターネットメールユーザへのメールの自動送信",
                      {"すべて", "インターネット掲示板への掲示(メーリングリストへの投稿)", "以下のアドレスへ送るもの"},
                      system, ToInternetKeys()));
}

RcvEnvDlg::RcvEnvDlg(const IniText& system) {
    SetGroups(new RuleGroup(
                  "・クラリム導入校からのメールの自動受信",
                  {"すべて", "個人でなく掲示板へ届くもの", "送信側でチェック済みのもの", "以下のアドレスから届いたもの",
                   "先生へ届くもの", "先生からのもの", "同じ校種の学校からのもの", "インターネット掲示板の掲示"},
                  system, FromSchoolKeys()),
              new RuleGroup("・一般のインターネットメールユーザからのメールの自動受信",
                            {"すべて", "個人でなく掲示板へ届くもの", "以下のアドレスから届いたもの", "先生へ届くもの",
                             "インターネット掲示板の掲示"},
                            system, FromInternetKeys()));
}

EtcEnvDlg::EtcEnvDlg(const IniText& system) {
    const int nameMode = system.GetInt(kSection, "EtcNameMode", kShowWholeName);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    m_toClassBoard = AddBox(*layout, "外部から個人宛に届いたメールを、電子メールに入れず、クラスの掲示板に掲示する",
                            system.GetInt(kSection, "NoInternetMail") != 0);

    auto* names = new QGroupBox("メールの発信者名の非公開");
    auto* nameRow = new QHBoxLayout(names);
    m_hideFamilyName = AddBox(*nameRow, "姓", (nameMode & kShowFamilyName) == 0);
    m_hideGivenName = AddBox(*nameRow, "名", (nameMode & kShowGivenName) == 0);
    nameRow->addStretch();
    layout->addWidget(names);

    m_refuseUntitled = AddBox(*layout, "タイトルのないメールを受信しない", system.GetInt(kSection, "NoTitle") != 0);

    const QString label = "受信する添付ファイルのファイル形式（拡張子）";
    m_extensions = new desktop::EntryField(label, 1024);
    m_extensions->SetValue(system.Get(kSection, "EtcExtList"));
    layout->addWidget(new QLabel(label));
    layout->addWidget(m_extensions);
    layout->addStretch();
}

void EtcEnvDlg::Write(IniText& system) const {
    system.SetInt(kSection, "NoInternetMail", m_toClassBoard->isChecked());
    system.SetInt(
        kSection, "EtcNameMode",
        (m_hideFamilyName->isChecked() ? 0 : kShowFamilyName) + (m_hideGivenName->isChecked() ? 0 : kShowGivenName));
    system.SetInt(kSection, "NoTitle", m_refuseUntitled->isChecked());
    system.Set(kSection, "EtcExtList", m_extensions->Value().Replaced(" ", "").Replaced(".", ",").Replaced(";", ","));
}

MinAddEnv::MinAddEnv(const IniText& system) {
    const int sharing = system.GetInt(kSection, "MinnaAddress");
    const Sjis kinds = system.Get(kSection, "MinnaSelect");
    auto* layout = new QVBoxLayout(this);
    m_takePart = AddBox(
        *layout, "「みんなのアドレス帳」の学校間共有に参加して、\n学校のアドレス情報を他のクラリム導入校にも知らせる",
        sharing == kAcceptsAllSchools || sharing == kAcceptsSomeSchools);
    QBoxLayout& accepted = AddIndented(*layout);
    m_allSchools = AddBox(accepted, "すべてのクラリム導入校", sharing == kAcceptsAllSchools);
    QBoxLayout& someKinds = AddIndented(accepted);
    for (const char* kind : {"小学校", "中学校", "高等学校", "その他の学校(養護学校や日本人学校など)", "その他"}) {
        m_kinds.push_back(AddBox(someKinds, kind, kinds[m_kinds.size()] == '1'));
    }
    layout->addStretch();

    connect(m_takePart, &QCheckBox::clicked, this, &MinAddEnv::OnTakePart);
    connect(m_allSchools, &QCheckBox::toggled, this, &MinAddEnv::EnableControls);
    EnableControls();
}

void MinAddEnv::OnTakePart(bool ticked) {
    const QString question =
        "みんなのアドレス帳の共有を開始します。\n開始すると、全国の学校のアドレス情報が\n"
        "みんなのアドレス帳に届くようになります。\nそして、この学校のアドレス情報も全国の\n"
        "学校へ送信されるようになります。\n\n本当に開始していいですね。";
    if (ticked && !CLongConfirmDlg(this, "確認", question).Ask()) {
        m_takePart->setChecked(false);
    } else if (ticked && std::none_of(m_kinds.begin(), m_kinds.end(), std::mem_fn(&QCheckBox::isChecked))) {
        m_allSchools->setChecked(true);
    }
    EnableControls();
}

void MinAddEnv::EnableControls() {
    m_allSchools->setEnabled(m_takePart->isChecked());
    for (QCheckBox* kind : m_kinds) {
        kind->setEnabled(m_takePart->isChecked() && !m_allSchools->isChecked());
    }
}

void MinAddEnv::Write(IniText& system) const {
    const int accepted = m_allSchools->isChecked() ? kAcceptsAllSchools : kAcceptsSomeSchools;
    system.SetInt(kSection, "MinnaAddress", m_takePart->isChecked() ? accepted : kSharesNothing);
    Sjis kinds;
    for (const QCheckBox* kind : m_kinds) {
        kinds += kind->isChecked() ? '1' : '0';
    }
    system.Set(kSection, "MinnaSelect", kinds);
}

}  // namespace kuralim::gateway
