#include "client/boards/mail/postcard.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QShortcut>

#include "base/format.h"
#include "client/boards/addresses/mail_address.h"
#include "client/boards/mail/delivery_date_dialog.h"
#include "client/shell/boxes/field_checks.h"
#include "client/shell/boxes/message_boxes.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "formats/note/reader.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

enum Place { kInsideSchool, kInternet };

constexpr std::size_t kMaxAddressBytes = 255;
constexpr std::size_t kMaxSubjectBytes = 64;
/// Typed before an address, it says that the receiver uses Kuralim.
constexpr char kKuralimMark[] = "ク";

QWidget* NewFields(std::initializer_list<std::pair<const char*, QWidget*>> rows) {
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    form->setContentsMargins({});
    form->setVerticalSpacing(12);
    for (const auto& [label, control] : rows) {
        form->addRow(label, control);
    }
    return fields;
}

}  // namespace

Postcard::Postcard(ClientState& state)
    : m_state(state),
      m_place(desktop::DropDownList("あて先")),
      m_class(desktop::DropDownList("どこの")),
      m_pupil(desktop::DropDownList("だれへ")),
      m_title(desktop::TextLabel({}, desktop::TextRole::Heading)),
      m_book(desktop::DropDownList("アドレス帳")),
      m_address(new desktop::EntryField("どこへ", kMaxAddressBytes)),
      m_subject(new desktop::EntryField("手紙の題名", kMaxSubjectBytes)),
      m_stamp(new QPushButton(desktop::PictureIcon("boards/stamp"), {})),
      m_stampHint(desktop::PictureLabel("common/bulb", {28, 28})),
      m_schoolFields(NewFields({{"どこの", m_class}, {"だれへ", m_pupil}, {"手紙の題名", m_title}})),
      m_internetFields(NewFields({{"アドレス帳", m_book}, {"どこへ", m_address}, {"手紙の題名", m_subject}})) {
    m_place->addItems({ToQt(state.session.schoolName), "インターネット"});
    m_book->addItems({"みんなのアドレス帳", "自分のアドレス帳", "メールアドレス"});
    PutCaretAtEndOnFocus(*m_address);
    LayOut();
    connect(m_place, &QComboBox::activated, this, [this] {
        ChangePlace();
        onPlaceChanged();
    });
    connect(m_class, &QComboBox::activated, this, &Postcard::FillPupilList);
    connect(m_book, &QComboBox::activated, this, &Postcard::ChangeBook);
    connect(m_stamp, &QPushButton::clicked, this, [this] {
        if (QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
            AskDeliveryDate();
        }
    });
    connect(new QShortcut(QKeySequence("Ctrl+D"), this), &QShortcut::activated, this, &Postcard::AskDeliveryDate);
}

void Postcard::LayOut() {
    setObjectName("postcard");
    setStyleSheet(
        "#postcard { background: white; border: 2px solid #D9C7A3; border-radius: 6px; }"
        "#stamp { border: none; background: none; padding: 0; }");
    setFixedWidth(540);
    m_stamp->setObjectName("stamp");
    m_stamp->setAccessibleName("切手");
    m_stamp->setIconSize({80, 96});
    m_stamp->setFocusPolicy(Qt::NoFocus);
    m_stamp->setAutoDefault(false);
    m_stampHint->setToolTip("[Ctrl]ｷｰをおしながら切手をクリックすると、\n配達日を指定できるよ。");
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* right = new QVBoxLayout;
    right->addWidget(desktop::PictureLabel("boards/postcode", {208, 32}), 0, Qt::AlignRight);
    right->addStretch();
    right->addWidget(m_place);
    auto* top = new QHBoxLayout;
    top->addWidget(m_stamp);
    top->addWidget(m_stampHint, 0, Qt::AlignTop);
    top->addStretch();
    top->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(m_schoolFields);
    layout->addWidget(m_internetFields);
}

void Postcard::Reset() {
    m_place->setCurrentIndex(kInsideSchool);
    ChangePlace();
}

void Postcard::SetNote(const PickedNote& note) {
    m_note = note;
    m_title->setText(ToQt(note.title));
    m_subject->SetValue(m_seatPrefix + note.title);
}

bool Postcard::IsInternet() const {
    return m_place->currentIndex() == kInternet;
}

void Postcard::FocusReceiver() {
    (IsInternet() ? m_book : m_pupil)->setFocus();
}

void Postcard::ChangePlace() {
    m_book->setCurrentIndex(kEveryonesBook);
    ClearAddress();
    m_schoolFields->setVisible(!IsInternet());
    m_stampHint->setVisible(!IsInternet());
    m_internetFields->setVisible(IsInternet());
    if (!IsInternet()) {
        FillClassList();
        FillPupilList();
    }
}

void Postcard::ClearAddress() {
    m_picked.clear();
    m_address->clear();
    m_address->setReadOnly(m_book->currentIndex() != kTypedAddress);
    if (!std::exchange(m_seatPrefix, {}).empty()) {
        m_subject->SetValue(m_note.title);
    }
}

void Postcard::ChangeBook() {
    ClearAddress();
    if (m_book->currentIndex() == kTypedAddress) {
        m_address->setFocus();
        return;
    }
    const bool isOwn = m_book->currentIndex() == kOwnBook;
    if (const auto entry = pickAddress(isOwn ? AddressBookKind::Own : AddressBookKind::Everyone)) {
        m_picked = *entry;
        m_address->SetValue(DisplayedAddress(m_picked));
        m_address->setCursorPosition(0);
        if (isOwn) {
            m_seatPrefix = SeatPrefix(m_picked.Get("MEMO"));
            m_subject->SetValue(m_seatPrefix + m_note.title);
        }
    }
}

void Postcard::FillClassList() {
    m_classes = FetchClasses(m_state.link);
    m_class->clear();
    for (const SchoolClass& schoolClass : m_classes) {
        m_class->addItem(ToQt(schoolClass.name));
        if (m_state.session.classId.StartsWith(schoolClass.key)) {
            m_class->setCurrentIndex(m_class->count() - 1);
        }
    }
}

void Postcard::FillPupilList() {
    m_seats.clear();
    m_pupil->clear();
    if (m_class->currentIndex() < 0) {
        return;
    }
    const SchoolClass schoolClass = m_classes.at(m_class->currentIndex());
    const auto names = FetchSeats(m_state.link, schoolClass.Grade(), schoolClass.Number());
    for (int number = 0; const Sjis& name : names.value_or(std::vector<Sjis>())) {
        ++number;
        if (!name.empty()) {
            m_seats.push_back({schoolClass.Grade(), schoolClass.Number(), number, name});
            m_pupil->addItem(ToQt(Format("%2d番 %s", number, name)));
        }
    }
}

Seat Postcard::Receiver() const {
    return m_pupil->currentIndex() < 0 ? Seat() : m_seats.at(m_pupil->currentIndex());
}

void Postcard::AskDeliveryDate() {
    if (IsInternet()) {
        return;
    }
    if (const auto mail = CDeliveryDateDlg(this, Receiver()).Ask()) {
        onDatedMail(*mail);
    }
}

std::optional<OutgoingMail> Postcard::CheckDestination() {
    if (!IsInternet()) {
        return OutgoingMail{.destination = TagEntry("TOB", Receiver().Code())};
    }
    OutgoingMail mail{.subject = m_subject->Value()};
    const bool hasAddress = m_book->currentIndex() == kTypedAddress ? TakeTypedAddress(mail) : TakePickedAddress(mail);
    if (!hasAddress || (mail.receiverKind != kReceiverUsesKuralim && !ConfirmSeparatePictures())) {
        return std::nullopt;
    }
    return mail;
}

bool Postcard::TakePickedAddress(OutgoingMail& mail) {
    if (m_picked.empty()) {
        return RefuseField(
            *m_book, m_state.ConfirmCaption(),
            m_state.Word("\n「どこへ」のところがからっぽです。\nアドレス帳のところをクリックして送り先をえらぼう。",
                         "\n「どこへ」のところがからっぽです。\nアドレス帳のところをクリックして送り先を選ぼう。"));
    }
    const Sjis address = DisplayedAddress(m_picked);
    mail.address = m_book->currentIndex() == kEveryonesBook ? TrimBlanks(address) : address;
    mail.receiverKind = m_picked.Get("ENV");
    return true;
}

bool Postcard::TakeTypedAddress(OutgoingMail& mail) {
    const Sjis mark = m_address->Value().StartsWith(kKuralimMark) ? Sjis(kKuralimMark) : Sjis();
    const Sjis typed = m_address->Value().Mid(mark.size());
    if (typed.empty()) {
        return RefuseField(*m_address, m_state.ConfirmCaption(),
                           "\n「どこへ」のところがからっぽです。\nここにメールアドレスを入れないと送れないよ。");
    }
    const CleanedAddress address = CleanMailAddress(typed);
    m_address->SetValue(mark + address.text);
    if (!address.isValid) {
        return RefuseField(
            *m_address, m_state.ConfirmCaption(),
            "\n「どこへ」のところに入れたメールアドレスが\n正しくありません。もう一度、注意していれよう。");
    }
    mail.address = address.text;
    mail.receiverKind = mark.empty() ? Sjis(kReceiverUsesPlainMail) : Sjis(kReceiverUsesKuralim);
    return true;
}

bool Postcard::ConfirmSeparatePictures() {
    const int page = FindFirstMediaPage(m_note.path);
    if (page < 0) {
        return RefuseField(*m_address, m_state.ConfirmCaption(), "\n送ろうとしたノートが読み込めませんでした。");
    }
    if (page == 0 || CAskDlg(this, m_state.ConfirmCaption(),
                             "このメールは、クラリムを使っていない人\nに送られます。そのため、文章と絵などは分けら\n"
                             "れて送られます。それでも送っていいですか？")
                         .Ask()) {
        return true;
    }
    if (m_book->currentIndex() == kTypedAddress) {
        m_address->setFocus();
    } else {
        m_book->setFocus();
    }
    return false;
}

}  // namespace kuralim::client
