#include "publishing/ui/window/database_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "base/files.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "formats/database_files.h"
#include "pictures/qt_text.h"
#include "publishing/core/settings/start_page.h"
#include "publishing/ui/window/controls.h"

namespace kuralim::publishing {
namespace {

constexpr std::size_t kLongestAddress = 255;
constexpr int kIndent = 28;

Privacy DatabasePrivacy(const IniText& settings, Entry database) {
    const Sjis own = database.Get(settings, "WHO");
    return own == "STANDARD" ? StandardPrivacy(settings) : Privacy::Parse(own);
}

bool HasMapPicture(const WorkCopy& work, Entry database) {
    const Sjis shortName = database.Get(work.Settings(), "ShortName");
    return IsPlainName(shortName) && IsFile(DatabaseFolder(work.Paths().networkRoot, shortName) / "MAP.PNG");
}

Sjis WithoutTrailingBlanks(Sjis text) {
    while (text.EndsWith(" ") || text.EndsWith("　")) {
        text = text.Left(text.size() - 1);
    }
    return text;
}

}  // namespace

CDatabaseSpecialDlg::CDatabaseSpecialDlg(QWidget* parent, WorkCopy& work, Entry database)
    : QDialog(parent),
      m_work(work),
      m_database(database),
      m_hasMap(HasMapPicture(work, database)),
      m_names(new NameBoxes("名前の非公開", DatabasePrivacy(work.Settings(), database))),
      m_unlisted(new QCheckBox("データベース一覧に載せない")),
      m_noList(new QCheckBox("情報一覧のページを作成しない")),
      m_noMap(new QCheckBox("マップのページを作成しない")),
      m_startPage(new desktop::EntryField("開始ＵＲＬ（自動生成されます）", kLongestAddress)),
      m_endAddress(new desktop::EntryField("終了後の飛び先のＵＲＬ", kLongestAddress)),
      m_keptStartPage(database.Get(work.Settings(), "STARTURL")),
      m_keptEndAddress(database.Get(work.Settings(), "ENDURL")) {
    setWindowTitle("データベースの特別な設定");
    auto* details = new QVBoxLayout;
    details->setContentsMargins(kIndent, 0, 0, 8);
    details->addWidget(m_noList);
    details->addWidget(m_noMap);
    for (desktop::EntryField* field : {m_startPage, m_endAddress}) {
        details->addSpacing(4);
        details->addWidget(new QLabel(field->accessibleName()));
        details->addWidget(field);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_names);
    layout->addWidget(m_unlisted);
    layout->addLayout(details);
    desktop::AddDialogButtons(*this, *layout, "変更");

    m_unlisted->setChecked(database.IsOff(work.Settings(), "DB"));
    m_noList->setChecked(database.IsOff(work.Settings(), "PAGE"));
    m_noMap->setChecked(!m_hasMap || database.IsOff(work.Settings(), "MAP"));
    m_noMap->setVisible(m_hasMap);
    UpdateControls();
    connect(m_unlisted, &QCheckBox::clicked, this, &CDatabaseSpecialDlg::OnUnlistedClicked);
}

void CDatabaseSpecialDlg::OnUnlistedClicked(bool unlisted) {
    if (!unlisted) {
        m_noList->setChecked(false);
        m_noMap->setChecked(!m_hasMap);
        m_keptStartPage = m_startPage->Value();
        m_keptEndAddress = m_endAddress->Value();
    }
    UpdateControls();
}

void CDatabaseSpecialDlg::UpdateControls() {
    const bool unlisted = m_unlisted->isChecked();
    m_noList->setEnabled(unlisted);
    m_noMap->setEnabled(unlisted);
    m_startPage->setReadOnly(!unlisted);
    m_endAddress->setReadOnly(!unlisted);
    m_startPage->SetValue(unlisted ? m_keptStartPage : Sjis());
    m_endAddress->SetValue(unlisted ? m_keptEndAddress : Sjis());
}

bool CDatabaseSpecialDlg::AcceptsStartPage() {
    using Kind = StartPageObjection::Kind;
    const std::optional<StartPageObjection> objection = CheckStartPage(m_work, m_database, m_startPage->Value());
    if (!objection) {
        return true;
    }
    if (objection->kind == Kind::Refused) {
        Warn(this, objection->message);
        return false;
    }
    const bool agreed = desktop::AskQuestion(this, "確認", ToQt(objection->message), "OK", "キャンセル");
    if (!agreed || objection->kind == Kind::MissingFolder) {
        return false;
    }
    const std::optional<Sjis> obstacle = CheckTopPageWritable(m_work.Paths().siteRoot);
    if (obstacle) {
        Warn(this, *obstacle);
    }
    return !obstacle;
}

void CDatabaseSpecialDlg::accept() {
    if ((m_unlisted->isChecked() || m_noList->isChecked()) && !AcceptsStartPage()) {
        return;
    }
    const Sjis endAddress = WithoutTrailingBlanks(m_endAddress->Value());
    if (m_unlisted->isChecked() && !m_noList->isChecked() && endAddress.empty()) {
        return Warn(this, "終了後の飛び先のＵＲＬが入力されていません。");
    }
    m_work.Change([&](IniText& settings) {
        m_database.Set(settings, "WHO", m_names->Value().Text());
        m_database.Set(settings, "MAP", OnOff(!m_noMap->isChecked()));
        m_database.Set(settings, "DB", OnOff(!m_unlisted->isChecked()));
        m_database.Set(settings, "PAGE", OnOff(!m_noList->isChecked()));
        m_database.Set(settings, "STARTURL", m_startPage->Value());
        m_database.Set(settings, "ENDURL", endAddress);
        m_database.Set(settings, "SPECIAL", "ON");
    });
    QDialog::accept();
}

}  // namespace kuralim::publishing
