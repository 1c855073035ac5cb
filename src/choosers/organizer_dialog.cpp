#include "choosers/organizer_dialog.h"

#include <QBoxLayout>
#include <QPainter>
#include <algorithm>

#include "base/files.h"
#include "choosers/folder_files.h"
#include "choosers/preview_button.h"
#include "choosers/preview_dialog.h"
#include "choosers/previews.h"
#include "choosers/put_dialogs.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {

using desktop::PictureButton;

namespace {

/// The name as CP932 can carry it: a letter with an accent loses the accent, and any other character that CP932
/// cannot hold becomes `unheld`.
Sjis CarriedName(const QString& name, const Sjis& unheld) {
    Sjis carried;
    // Composed only where needed, as ToSjis does: a kana and its separate voicing mark are one character of CP932.
    const bool hasMarks = std::ranges::any_of(name, [](QChar character) { return character.isMark(); });
    for (const char32_t code : (hasMarks ? name.normalized(QString::NormalizationForm_C) : name).toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        Sjis held = ToSjis(character);
        if (held.empty()) {
            QString base = character.normalized(QString::NormalizationForm_KD);
            base.removeIf([](QChar part) { return part.isMark(); });
            held = base.isEmpty() ? Sjis() : ToSjis(base);
        }
        carried += held.empty() ? unheld : held;
    }
    return carried;
}

}  // namespace

/// The selected file: its picture, the start of its text, or else its icon.
class CFolderOrganizerDlg::PreviewPane : public QWidget {
public:
    PreviewPane() { setMinimumSize(260, 220); }

    void Show(const std::optional<FolderEntry>& entry, const FolderOptions& options) {
        m_picture = {};
        m_text.clear();
        m_icon.clear();
        if (entry && entry->IsFile()) {
            if (KindOfFile(entry->path, options) == FileKind::Picture) {
                m_picture = ReducedToFit(ReadPreviewPicture(entry->path), size() * devicePixelRatioF());
            } else if (entry->shownName.contains(".TXT")) {
                m_text = ReadPreviewText(entry->path, kTextBytes);
            } else {
                m_icon = PictureOfEntry(*entry, options);
            }
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(QPen(desktop::colour::kLine, 2));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
        const QRect inside = rect().adjusted(6, 6, -6, -6);
        painter.setPen(desktop::colour::kInk);
        painter.drawText(inside, Qt::TextExpandTabs, m_text);
        if (!m_picture.isNull()) {
            // A small picture keeps its own size: enlarged, a stamp would only blur.
            QSizeF shown = m_picture.size();
            if (shown.width() > inside.width() || shown.height() > inside.height()) {
                shown.scale(inside.size(), Qt::KeepAspectRatio);
            }
            QRectF place({}, shown);
            place.moveCenter(QRectF(inside).center());
            painter.drawImage(place, m_picture);
        }
        if (!m_icon.isEmpty()) {
            desktop::DrawPicture(painter, m_icon, inside.adjusted(30, 30, -30, -30));
        }
    }

private:
    static constexpr std::size_t kTextBytes = 1023;

    QImage m_picture;
    QString m_text;
    QString m_icon;
};

CFolderOrganizerDlg::CFolderOrganizerDlg(FolderHost& host, QWidget* parent, FolderKind kind)
    : QDialog(parent),
      m_host(host),
      m_kind(kind),
      m_list(new CFileListBox("ファイル", host.Options())),
      m_show(new PreviewButton([this] { ShowSelected(); })) {
    const bool mine = kind == FolderKind::Mine;
    setWindowTitle(mine ? "自分のフォルダの整理" : "みんなのフォルダの整理");
    auto* pane = new PreviewPane;
    auto* remove = new PictureButton("消す", "common/trash");
    auto* copy = mine ? new PictureButton("みんなのﾌｫﾙﾀﾞにコピー", "common/everyone_folder")
                      : new PictureButton("自分のﾌｫﾙﾀﾞにコピー", "common/my_folder");
    auto* finish = new PictureButton("終わり", "common/finish");
    m_list->setMinimumSize(280, 300);

    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addWidget(pane, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_show);
    buttons->addWidget(remove);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(finish);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    copy->setHidden(mine && host.Places().everyone.empty());
    m_show->setDefault(true);
    m_show->SetOtherControls({m_list, pane, remove, copy, finish});
    connect(m_list, &QListWidget::itemSelectionChanged, pane,
            [this, pane] { pane->Show(m_list->SelectedEntry(), m_host.Options()); });
    connect(m_list, &QListWidget::doubleClicked, this, &CFolderOrganizerDlg::ShowSelected);
    connect(remove, &QPushButton::clicked, this, &CFolderOrganizerDlg::DeleteSelected);
    connect(copy, &QPushButton::clicked, this, &CFolderOrganizerDlg::CopySelected);
    connect(finish, &QPushButton::clicked, this, &QDialog::accept);
}

bool CFolderOrganizerDlg::Run() {
    const FolderPlaces places = m_host.Places();
    const Path root = places.Root(m_kind);
    if (m_kind == FolderKind::Everyone && !IsFolder(root)) {
        m_host.Tell(parentWidget(), MessageId::SharedFolderMissing, root);
        return false;
    }
    if (const MyFolderState state = m_kind == FolderKind::Mine ? PrepareMyFolder(places) : MyFolderState::Ready;
        state != MyFolderState::Ready) {
        const bool missing = state == MyFolderState::Missing;
        m_host.Tell(parentWidget(), missing ? MessageId::MyFolderMissing : MessageId::CannotCreateMyFolder, root);
        return false;
    }
    ShowFolder(root);
    exec();
    return true;
}

void CFolderOrganizerDlg::reject() {
    if (!m_show->IsBusy()) {
        QDialog::reject();
    }
}

void CFolderOrganizerDlg::ShowFolder(const Path& folder) {
    m_list->SetEntries(ListFolderEntries(m_host, folder, m_host.Places().Root(m_kind), FileFilter::Everything));
}

void CFolderOrganizerDlg::ShowSelected() {
    const std::optional<FolderEntry> entry = m_list->SelectedEntry();
    if (!entry) {
        return;
    }
    const FileKind kind = KindOfFile(entry->path, m_host.Options());
    if (!entry->IsFile()) {
        ShowFolder(entry->path);
    } else if (IsPlayable(kind)) {
        m_show->Play(entry->path);
    } else if (kind == FileKind::Picture && CPreviewDlg(m_host, this, entry->path, CPreviewDlg::Mode::Delete).Run()) {
        DeleteSelected();
    }
}

void CFolderOrganizerDlg::CopySelected() {
    const FolderKind target = m_kind == FolderKind::Mine ? FolderKind::Everyone : FolderKind::Mine;
    const std::optional<FolderEntry> entry = m_list->SelectedEntry();
    if (!PrepareTargetFolder(m_host, this, target, PutKind::FromOtherFolder) || !entry || !entry->IsFile()) {
        return;
    }
    // The proposal is made from what is left, which may be nothing but the extension: then the name dialog offers
    // the time. An extension wholly lost leaves no bare dot to end the copy's name, nor does a lost part before it.
    // The message marks each lost character, so that the pupil still knows the file.
    const Sjis name = CarriedName(entry->shownName, "・");
    Sjis proposal = CarriedName(entry->shownName, Sjis());
    while (proposal.EndsWith(".")) {
        proposal = proposal.Left(proposal.size() - 1);
    }
    const std::optional<Path> pattern = AskTargetPattern(m_host, this, target, proposal);
    if (!pattern) {
        return;
    }
    const NewFile copy =
        CreateUnderFreeName(*pattern, [&](const Path& file) { return CopyFile(entry->path, file, IfExists::Fail); });
    if (copy.path.empty()) {
        m_host.Tell(this, MessageId::NoFreeName);
        return;
    }
    if (copy.status && m_host.Options().makesCopiesWritable) {
        SetReadOnly(copy.path, false).Ignore();
    }
    m_host.Tell(this, copy.status ? MessageId::CopiedAs : MessageId::CannotCopyAs, name,
                DescribePlace(m_host.Places(), target, copy.path));
}

void CFolderOrganizerDlg::DeleteSelected() {
    const std::optional<FolderEntry> entry = m_list->SelectedEntry();
    if (!entry || entry->kind == FolderEntry::Kind::Parent) {
        return;
    }
    const bool mine = m_kind == FolderKind::Mine;
    const auto agrees = [this](MessageId question) { return m_host.AskYesNo(this, m_host.Words().Text(question)); };
    if (entry->IsFile()) {
        if (agrees(mine ? MessageId::DeleteFile : MessageId::DeleteSharedFile)) {
            DeleteFile(entry->path);
        }
    } else if (agrees(mine ? MessageId::DeleteFolder : MessageId::DeleteSharedFolder)) {
        DeleteFolder(entry->path);
    }
}

void CFolderOrganizerDlg::DeleteFolder(const Path& folder) {
    const Status removed = RemoveFolder(folder);
    if (removed) {
        m_list->RemoveSelectedEntry();
    } else if (removed.Code() == ENOTEMPTY || removed.IsExisting()) {
        m_host.Tell(this, MessageId::FolderNotEmpty);
    } else {
        m_host.ShowNotice(this, NoticeKind::CallTeacher,
                          Sjis::FromUtf8(removed.Message()) + "\nこのため、フォルダは消せませんでした。");
    }
}

void CFolderOrganizerDlg::DeleteFile(const Path& file) {
    switch (DeleteFromFolder(m_host, m_kind, file)) {
    case DeleteResult::Deleted: m_list->RemoveSelectedEntry(); break;
    case DeleteResult::BackupFailed:
        m_host.Tell(this, MessageId::CannotCreateBackupFolder, BackupFolder(m_host.Places()));
        break;
    case DeleteResult::Failed:
        m_host.ShowNotice(this, NoticeKind::CallTeacher,
                          Format(m_host.Words().Text(MessageId::CannotDeleteInFolder), OwnerWord(m_kind)));
        break;
    }
}

}  // namespace kuralim::choosers
