#include "viewer/dialogs/author_dialog.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>

#include "base/format.h"
#include "desktop/look.h"
#include "desktop/window_names.h"
#include "pictures/qt_text.h"
#include "viewer/author.h"
#include "viewer/client_link.h"

namespace kuralim::viewer {
namespace {

constexpr QSize kPictureSize(72, 72);

QFormLayout* MakeFacts(const NoteHeader& header) {
    auto* facts = new QFormLayout;
    facts->setLabelAlignment(Qt::AlignRight);
    facts->setVerticalSpacing(10);
    const auto add = [facts](const QString& label, const Sjis& value) {
        facts->addRow(label, desktop::TextLabel(ToQt(value), desktop::TextRole::Heading));
    };
    add("名前：", header.Author());
    if (header.IsFromOutside()) {
        add("メールアドレス：", header.Get(NoteField::Organisation));
    } else {
        add("学校：", header.Get(NoteField::Organisation));
        if (const Sjis classText = ClassText(header); !classText.empty()) {
            add("クラス：", classText);
        }
    }
    const LocalTime time = header.WrittenAt();
    add(header.IsFromOutside() ? "送られた日：" : "書いた日：",
        Format("%ld年 %ld月 %ld日 %ld時 %ld分", time.year, time.month, time.day, time.hour, time.minute));
    return facts;
}

}  // namespace

CAuthorInfoDlg::CAuthorInfoDlg(QWidget* parent, const NoteHeader& header, NoteKind kind, AddressBookOffer offer)
    : QDialog(parent), m_offer(offer) {
    setWindowTitle("だれが書いたの？");
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(desktop::PictureLabel("mascot/hello", kPictureSize));
    body->addLayout(MakeFacts(header), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(16);
    layout->addLayout(body);
    const desktop::DialogButtons buttons = desktop::AddDialogButtons(*this, *layout, "はい", {});
    if (offer != AddressBookOffer::None) {
        buttons.row->insertWidget(0, MakeAddressBookButton(kind));
    }
    buttons.ok->setFocus();
}

QPushButton* CAuthorInfoDlg::MakeAddressBookButton(NoteKind kind) {
    auto* button = new desktop::PictureButton("自分のｱﾄﾞﾚｽ帳に加える", "common/address_book");
    button->setEnabled(m_offer == AddressBookOffer::Open);
    connect(button, &QPushButton::clicked, this, [this, button, kind] {
        const std::optional<desktop::RemoteWindow> screen = FindClientScreen(kind);
        if (screen && screen->Post(desktop::kCommandAddAuthorToAddressBook)) {
            m_offer = AddressBookOffer::Taken;
            button->setEnabled(false);
        }
    });
    return button;
}

}  // namespace kuralim::viewer
