#include "choosers/put_dialogs.h"

#include <QBoxLayout>
#include <QLabel>

#include "base/files.h"
#include "choosers/entry_list.h"
#include "choosers/folder_files.h"
#include "desktop/entry_field.h"
#include "desktop/input_method.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {
namespace {

using desktop::PictureButton;
using desktop::TextLabel;
using desktop::TextRole;

constexpr std::size_t kFileNameBytes = 7;
constexpr std::size_t kFolderNameBytes = 8;
constexpr std::size_t kExtensionBytes = 4;
constexpr int kNameDialogWidth = 420;

QString CaptionFor(FolderKind target) {
    return target == FolderKind::Mine ? "このコピーを自分のフォルダに入れよう"
                                      : "このコピーをみんなのフォルダに入れよう";
}

/// A picture, a prompt and a field in a row, above the buttons. Gives the row.
QBoxLayout* LayOutNameDialog(QDialog& dialog, const QString& picture, const QString& prompt, QWidget* field) {
    auto* row = new QHBoxLayout;
    row->addWidget(desktop::PictureLabel(picture, {48, 48}));
    row->addWidget(field, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(TextLabel(prompt, TextRole::Heading));
    layout->addLayout(row);
    desktop::AddDialogButtons(dialog, *layout, "次へ");
    dialog.setMinimumWidth(kNameDialogWidth);
    return row;
}

bool RunWithImeClosed(QDialog& dialog) {
    const desktop::ImeState ime(false);
    return dialog.exec() == QDialog::Accepted;
}

QString OfferText(const PutOffer& offer) {
    if (offer.asksOutright) {
        return "画面全体のイメージをフォルダに入れますか。";
    }
    QString text = "画面全体のｲﾒｰｼﾞ・ﾊﾞｯｸの音楽であれば、";
    if (offer.music != offer.screenImage) {
        text = offer.music ? "ﾊﾞｯｸの音楽であれば、" : "画面全体のｲﾒｰｼﾞであれば、";
    }
    return text + (offer.target == FolderKind::Mine ? "自分のﾌｫﾙﾀﾞに入れられます。" : "みんなのﾌｫﾙﾀﾞに入れられます。");
}

}  // namespace

bool PrepareTargetFolder(FolderHost& host, QWidget* parent, FolderKind target, PutKind kind) {
    const FolderPlaces places = host.Places();
    if (target == FolderKind::Everyone) {
        const bool found = IsFolder(places.everyone);
        if (!found) {
            host.Tell(parent, MessageId::SharedFolderMissing, places.everyone);
        }
        return found;
    }
    const MyFolderState state = PrepareMyFolder(places);
    if (state != MyFolderState::Ready) {
        const bool missing = state == MyFolderState::Missing;
        const bool copying = kind == PutKind::FromOtherFolder;
        host.Tell(parent,
                  missing ? (copying ? MessageId::CopyMyFolderMissing : MessageId::MyFolderMissing)
                          : (copying ? MessageId::CopyCannotCreateMyFolder : MessageId::CannotCreateMyFolder),
                  places.MyFolder());
    }
    return state == MyFolderState::Ready;
}

std::optional<Path> AskTargetPattern(FolderHost& host, QWidget* parent, FolderKind target, const Sjis& proposedName) {
    const std::optional<Sjis> name = CFolderFileNameDlg(host, parent, target, proposedName).Run();
    if (!name) {
        return std::nullopt;
    }
    const std::optional<Path> folder = CFolderPlaceDlg(host, parent, target, *name).Run();
    return folder ? std::optional(*folder / *name) : std::nullopt;
}

CFolderFileNameDlg::CFolderFileNameDlg(FolderHost& host, QWidget* parent, FolderKind target, const Sjis& proposedName,
                                       const Clock& clock)
    : QDialog(parent), m_host(host), m_name(new desktop::EntryField("ファイル名", kFileNameBytes)) {
    setWindowTitle(CaptionFor(target));
    const std::size_t dot = proposedName.FindLast('.');
    m_extension = proposedName.Mid(dot).Left(kExtensionBytes);
    const Sjis stem = proposedName.Mid(0, dot).Left(kFileNameBytes);
    const LocalTime now = clock.LocalNow();
    m_name->SetValue(stem.empty() ? Format("%03u%02u%02u", now.day, now.hour, now.minute) : stem);
    m_name->selectAll();
    LayOutNameDialog(*this, "common/copy", "フォルダにコピー", m_name)
        ->addWidget(TextLabel(ToQt(m_extension), TextRole::Heading));
}

std::optional<Sjis> CFolderFileNameDlg::Run() {
    return RunWithImeClosed(*this) ? std::optional(m_name->Value() + kSuffixPlaceholder + m_extension) : std::nullopt;
}

void CFolderFileNameDlg::accept() {
    if (IsUsableName(m_name->Value())) {
        QDialog::accept();
    } else {
        m_host.Tell(this, MessageId::EnterFileName);
        m_name->setFocus();
    }
}

CFolderPlaceDlg::CFolderPlaceDlg(FolderHost& host, QWidget* parent, FolderKind target, const Sjis& namePattern)
    : QDialog(parent), m_host(host), m_target(target), m_list(new CFileListBox("フォルダ", host.Options())) {
    setWindowTitle(CaptionFor(target));
    auto* open = new PictureButton("開く", "common/folder_open");
    auto* make = new PictureButton("新しいﾌｫﾙﾀﾞ", "common/folder_new");
    auto* side = new QVBoxLayout;
    side->addWidget(open);
    side->addWidget(make);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(side);
    m_list->setMinimumSize(280, 200);

    auto* name = new QLabel(ToQt(Format("ファイル名は　%s", namePattern.Replaced(kSuffixPlaceholder, {}))));
    name->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextLabel("どこに入れる？", TextRole::Heading));
    layout->addLayout(middle);
    layout->addWidget(name);
    desktop::AddDialogButtons(*this, *layout, "ここに入れる");

    connect(open, &QPushButton::clicked, this, &CFolderPlaceDlg::OpenSelected);
    connect(m_list, &QListWidget::doubleClicked, this, &CFolderPlaceDlg::OpenSelected);
    connect(make, &QPushButton::clicked, this, &CFolderPlaceDlg::MakeNewFolder);
}

std::optional<Path> CFolderPlaceDlg::Run() {
    ShowFolder(m_host.Places().Root(m_target));
    return exec() == Accepted ? std::optional(m_folder) : std::nullopt;
}

void CFolderPlaceDlg::ShowFolder(const Path& folder) {
    m_folder = folder;
    m_list->SetEntries(ListFolderEntries(m_host, folder, m_host.Places().Root(m_target), FileFilter::FoldersOnly));
}

void CFolderPlaceDlg::OpenSelected() {
    if (const std::optional<FolderEntry> entry = m_list->SelectedEntry()) {
        ShowFolder(entry->path);
    }
}

void CFolderPlaceDlg::MakeNewFolder() {
    const std::optional<Sjis> name = CNewFolderDlg(m_host, this, m_target).Run();
    if (!name) {
        return;
    }
    const Path folder = m_folder / *name;
    if (!IsUsableName(*name) || (!IsFolder(folder) && !MakeFolder(folder))) {
        m_host.Tell(this, MessageId::CannotCreateFolder, folder);
    }
    ShowFolder(m_folder);
}

CNewFolderDlg::CNewFolderDlg(FolderHost& host, QWidget* parent, FolderKind target)
    : QDialog(parent), m_host(host), m_name(new desktop::EntryField("フォルダ名", kFolderNameBytes)) {
    setWindowTitle(CaptionFor(target));
    LayOutNameDialog(*this, "common/folder_new", "ﾌｫﾙﾀﾞ名を入れてください。", m_name);
}

std::optional<Sjis> CNewFolderDlg::Run() {
    return RunWithImeClosed(*this) ? std::optional(m_name->Value()) : std::nullopt;
}

void CNewFolderDlg::accept() {
    if (m_name->Value().empty()) {
        m_host.Tell(this, MessageId::EnterFileName);
        m_name->setFocus();
    } else {
        QDialog::accept();
    }
}

PutWhat CFolderWhatDlg::Run() const {
    const QString problem = m_offer.drawing ? "絵のどの部分をフォルダに入れるかわかりません。"
                                            : "文・絵・写真・ボタンなどがえらばれていません。";
    desktop::MascotBox box(m_parent, ToQt(m_words.Caption()), problem + "\n\n" + OfferText(m_offer));
    box.SetPicture("mascot/ask");
    if (m_offer.drawing) {
        box.SetHint(ToQt(m_words.Text(MessageId::TipSelectPartOfDrawing)));
    }
    if (m_offer.screenImage) {
        box.AddButton("画面全体のイメージを入れる。", static_cast<int>(PutWhat::ScreenImage));
    }
    if (m_offer.music) {
        box.AddButton("バックの音楽を入れる。", static_cast<int>(PutWhat::BackgroundMusic));
    }
    box.AddButton("やめる", static_cast<int>(PutWhat::Nothing));
    box.SetEscapeResult(static_cast<int>(PutWhat::Nothing));
    return static_cast<PutWhat>(box.Run());
}

}  // namespace kuralim::choosers
