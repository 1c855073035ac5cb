#include "client/boards/addresses/entry_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "base/files.h"
#include "base/places.h"
#include "client/boards/addresses/information_lists.h"
#include "client/boards/addresses/mail_address.h"
#include "client/shell/boxes/field_checks.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "formats/prefectures.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxNameBytes = 24;
constexpr std::size_t kMaxMailBytes = 255;
constexpr std::size_t kMaxCityBytes = 18;
constexpr std::size_t kMaxMemoBytes = 65;
constexpr char kJapan[] = "日本";

/// The text of a choice, and the value that stands for it in an entry.
using Kinds = std::initializer_list<std::pair<const char*, const char*>>;

void FillKinds(QComboBox& list, const Sjis& prompt, Kinds kinds, const Sjis& value) {
    list.addItem(ToQt(prompt));
    for (const auto& [text, code] : kinds) {
        list.addItem(text, code);
    }
    list.setCurrentIndex(std::max(list.findData(ToQt(value)), 0));
}

}  // namespace

CAddressEntryDlg::CAddressEntryDlg(QWidget* parent, ClientState& state, AddressBookKind book, EntryEditMode mode,
                                   AddressEntry entry)
    : QDialog(parent),
      m_state(state),
      m_entry(std::move(entry)),
      m_isOwnSchool(book == AddressBookKind::Everyone && mode == EntryEditMode::Change &&
                    IsOwnSchool(m_entry, state.session)),
      m_name(new desktop::EntryField("送り先", kMaxNameBytes)),
      m_reading(new desktop::EntryField("読みがな", kMaxNameBytes)),
      m_mail(new desktop::EntryField("メールアドレス", kMaxMailBytes)),
      m_schoolKind(desktop::DropDownList("送り先の種類1")),
      m_userKind(desktop::DropDownList("種類2")),
      m_country(desktop::DropDownList("国名")),
      m_prefecture(desktop::DropDownList("都道府県")),
      m_city(new desktop::EntryField("区・市・町・村", kMaxCityBytes)),
      m_information(book == AddressBookKind::Everyone ? new InformationLists(state, m_entry) : nullptr),
      m_memo(new desktop::EntryField("メモ", kMaxMemoBytes)) {
    setWindowTitle("送り先");
    LayOut(mode);
    PutCaretAtEndOnFocus(*m_mail);
    FillFields();
    FillPlaces();
    if (m_isOwnSchool) {
        LockOwnSchool();
        return;
    }
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& name) {
        m_reading->setEnabled(!name.isEmpty());
        if (name.isEmpty()) {
            m_reading->clear();
        }
    });
    const auto convertReading = [this] {
        if (isVisible()) {
            ConvertKatakanaReading(*m_reading, m_state);
        }
    };
    // Queued, so that the box does not open while the focus is on its way.
    connect(m_reading, &QLineEdit::editingFinished, this, convertReading, Qt::QueuedConnection);
    connect(m_country, &QComboBox::currentIndexChanged, this, [this] { m_prefecture->setEnabled(!IsAbroad()); });
}

void CAddressEntryDlg::LayOut(EntryEditMode mode) {
    const bool isNew = mode == EntryEditMode::Add;
    auto* title = new QHBoxLayout;
    title->addWidget(desktop::PictureLabel(isNew ? "common/address_book" : "common/pencil", {44, 44}));
    title->addWidget(desktop::TextLabel(isNew ? "送り先を加えよう" : "送り先を書きかえよう", desktop::TextRole::Title),
                     1);

    auto* grid = new QGridLayout;
    const auto addRow = [grid](QWidget* first, QWidget* second = nullptr) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(first->accessibleName()), row, 0);
        grid->addWidget(first, row, 1, 1, second ? 1 : 3);
        if (second) {
            grid->addWidget(new QLabel(second->accessibleName()), row, 2);
            grid->addWidget(second, row, 3);
        }
    };
    addRow(m_name, m_reading);
    addRow(m_mail);
    addRow(m_schoolKind, m_userKind);
    addRow(m_country, m_prefecture);
    addRow(m_city);
    if (m_information) {
        m_information->setAccessibleName("情報");
        addRow(m_information);
    }
    addRow(m_memo);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addLayout(grid);
    desktop::AddDialogButtons(*this, *layout, "決めた");
}

void CAddressEntryDlg::FillFields() {
    m_name->SetValue(m_entry.Get("NAME"));
    m_reading->SetValue(m_entry.Get("KANA"));
    m_reading->setEnabled(!m_entry.Get("NAME").empty());
    m_mail->SetValue(m_entry.Get("MAIL"));
    m_city->SetValue(m_entry.Get("CITY"));
    m_memo->SetValue(m_entry.Get("MEMO"));
    const Sjis prompt = m_state.Word("どれかをえらんでください", "どれかを選んでください");
    FillKinds(*m_schoolKind, prompt,
              {{"小学校", "1"}, {"中学校", "2"}, {"高等学校", "3"}, {"その他の学校", "4"}, {"その他", "0"}},
              m_entry.Get("ATTR"));
    FillKinds(*m_userKind, prompt,
              {{"クラリム導入校", "1"}, {"一般の日本語メール利用者", "2"}, {"外国のメール利用者", "3"}},
              m_isOwnSchool ? "1" : m_entry.Get("ENV"));
}

void CAddressEntryDlg::FillPlaces() {
    if (m_entry.Get("PREF") == "その他" || m_entry.Get("CTRY") == "その他") {
        m_entry.Set("CTRY", "その他の国");
    }
    for (const Sjis& country : ReadText(ProgramFolder() / "COUNTRY.TXT").ValueOr({}).Lines()) {
        m_country->addItem(ToQt(country));
    }
    const int country = m_country->findText(ToQt(m_entry.Get("CTRY")));
    m_country->setCurrentIndex(country >= 0 ? country : std::max(m_country->findText(kJapan), 0));

    for (const Sjis& prefecture : Prefectures()) {
        m_prefecture->addItem(ToQt(prefecture));
    }
    const Sjis& prefecture = m_entry.Get("PREF");
    m_prefecture->setCurrentIndex(prefecture.empty() ? -1 : std::max(m_prefecture->findText(ToQt(prefecture)), 0));
    m_prefecture->setEnabled(country < 0 || !IsAbroad());
}

void CAddressEntryDlg::LockOwnSchool() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_name, m_reading, m_mail, m_schoolKind, m_userKind, m_prefecture, m_city}) {
        control->setEnabled(false);
    }
    if (m_entry.Get("CTRY") == kJapan || m_country->count() == 0) {
        m_country->setEnabled(false);
    } else {
        m_country->removeItem(m_country->findText(kJapan));
    }
}

bool CAddressEntryDlg::IsAbroad() const {
    return m_country->currentText() != kJapan;
}

bool CAddressEntryDlg::CheckAddress() {
    const bool isComplete =
        RequireText(*m_name, m_state.Word("\n送り先をいれてから、｢決めた｣をおそう。",
                                          "\n送り先をいれてから、｢決めた｣を押そう。")) &&
        RequireText(*m_reading, m_state.Word("\n送り先の読みがなをいれてから、\n｢決めた｣をおそう。",
                                             "\n送り先の読みがなをいれてから、\n｢決めた｣を押そう。")) &&
        RequireReading(*m_reading, m_state) &&
        RequireText(*m_mail, m_state.Word("\nメールアドレスをいれてから、\n｢決めた｣をおそう。",
                                          "\nメールアドレスをいれてから、\n｢決めた｣を押そう。"));
    if (!isComplete) {
        return false;
    }
    const CleanedAddress address = CleanMailAddress(m_mail->Value());
    m_mail->SetValue(address.text);
    return address.isValid || RefuseField(*m_mail, m_state.ConfirmCaption(),
                                          "\nメールアドレスが正しくありません。\nもう一度、注意していれよう。");
}

bool CAddressEntryDlg::CheckKinds() {
    if (m_schoolKind->currentIndex() == 0) {
        return RefuseField(
            *m_schoolKind, m_state.ConfirmCaption(),
            m_state.Word("\n「送り先の種類１」をえらんでください。", "\n「送り先の種類１」を選んでください。"));
    }
    if (m_userKind->currentIndex() == 0) {
        return RefuseField(
            *m_userKind, m_state.ConfirmCaption(),
            m_state.Word("\n「送り先の種類２」をえらんでください。", "\n「送り先の種類２」を選んでください。"));
    }
    return true;
}

void CAddressEntryDlg::TakeFields() {
    if (!m_isOwnSchool) {
        m_entry.Set("NAME", m_name->Value());
        m_entry.Set("KANA", m_reading->Value());
        m_entry.Set("MAIL", m_mail->Value());
        m_entry.Set("ATTR", ToSjis(m_schoolKind->currentData().toString()));
        m_entry.Set("CITY", m_city->Value());
    }
    m_entry.Set("ENV", ToSjis(m_userKind->currentData().toString()));
    if (m_country->isEnabled()) {
        m_entry.Set("CTRY", ToSjis(m_country->currentText()));
        m_entry.Set("PREF", IsAbroad() ? "外国" : ToSjis(m_prefecture->currentText()));
    }
    if (m_information) {
        m_information->WriteTo(m_entry);
    }
    m_entry.Set("MEMO", ToHalfWidthKanaAll(m_memo->Value()));
}

void CAddressEntryDlg::accept() {
    if (m_isOwnSchool || (CheckAddress() && CheckKinds())) {
        TakeFields();
        QDialog::accept();
    }
}

std::optional<AddressEntry> CAddressEntryDlg::Ask() {
    return exec() == Accepted ? std::optional(m_entry) : std::nullopt;
}

}  // namespace kuralim::client
