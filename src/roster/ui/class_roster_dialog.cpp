#include "roster/ui/class_roster_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/application.h"
#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "pictures/qt_text.h"
#include "roster/core/editing/exchange.h"
#include "roster/core/editing/names.h"
#include "roster/ui/boxes.h"
#include "roster/ui/entry_dialogs.h"
#include "roster/ui/identity_dialogs.h"
#include "roster/ui/roster_print.h"
#include "roster/ui/seat_grid.h"

namespace kuralim::roster {
namespace {

constexpr char kNoRoomNotice[] = "99番より後ろにはみ出す人がいるので、挿入できません。";

}  // namespace

CClassRosterDlg::CClassRosterDlg(QWidget* parent, Workplace& workplace, ClassRoster roster)
    : QDialog(parent),
      m_workplace(workplace),
      m_roster(std::move(roster)),
      m_files(this, workplace, m_roster),
      m_noteDisks(this, workplace, m_roster, [this](int seat) { ShowGivenPassword(seat); }),
      m_title(desktop::TextLabel({}, desktop::TextRole::Title)),
      m_name(new desktop::EntryField("名前", kLongestName)),
      m_password(new desktop::EntryField("パスワード", kLongestPassword)),
      m_grid(new SeatGrid) {
    setWindowTitle("クラス名簿の作成・更新");
    MakePasswordField(*m_password);
    // The rows are laid out by their widths.
    m_title->setText(ToQt(m_roster.Title()));
    CreateControls();

    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_roster.SetName(m_seat, m_name->Value());
        m_password->SetValue(m_roster.At(m_seat).password);
        m_grid->ShowSeats(m_roster);
    });
    connect(m_password, &QLineEdit::textChanged, this, [this] {
        m_roster.SetPassword(m_seat, m_password->Value());
        m_grid->ShowSeats(m_roster);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, &CClassRosterDlg::OnSeatChanged);
    connect(m_grid, &QTableWidget::cellClicked, this, &CClassRosterDlg::FocusName);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &CClassRosterDlg::OnContextMenu);
    ShowRoster();
    desktop::FitOnScreen(*this, sizeHint());
}

void CClassRosterDlg::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    QList<QWidget*> entries;
    for (desktop::EntryField* field : {m_name, m_password}) {
        // A label stays beside its field when the row wraps.
        auto* pair = new QWidget;
        pair->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins({});
        row->addWidget(new QLabel(field->accessibleName()));
        row->addWidget(field);
        entries.append(pair);
    }
    // Room for the longest name, in full-width letters, and no more, so that the row fits a small screen.
    m_name->ensurePolished();
    m_name->setFixedWidth(m_name->fontMetrics().horizontalAdvance(QString(kLongestName / 2, u'国')) + 24);
    m_password->setFixedWidth(130);
    entries.append(AddButton("挿入", "common/add", [this] { Insert(); }));
    entries.append(AddButton("削除", "common/remove", [this] { Delete(); }));
    layout->addLayout(desktop::WrappingRow(*this,
                                           {desktop::PictureLabel("common/group", {40, 40}), m_title,
                                            AddButton("変更", "common/pencil", [this] { OnRenameClass(); })},
                                           entries));
    layout->addWidget(m_grid, 1);

    layout->addLayout(desktop::WrappingRow(
        *this,
        {AddButton("名簿ﾌｧｲﾙの読み込み", "common/folder_open", [this] { m_files.OnReadRosterFile(); }),
         AddButton("ファイルへの書き出し", "common/save", [this] { m_files.ExportRosterFile(); }),
         AddButton("ﾉｰﾄﾃﾞｨｽｸの作成", "common/disk", [this] { m_noteDisks.MakeNoteDisk(m_seat); }),
         AddButton("印刷", "common/print", [this] { PrintRoster(this, m_roster); })},
        {AddButton("終了", "common/ok", [this] { accept(); }),
         AddButton("やめる", "common/cancel", [this] { reject(); })}));
}

QWidget* CClassRosterDlg::AddButton(const QString& text, const QString& picture, const std::function<void()>& action) {
    auto* button = new desktop::PictureButton(text, picture);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, action] {
        action();
        ShowRoster();
    });
    return button;
}

void CClassRosterDlg::ShowRoster() {
    m_title->setText(ToQt(m_roster.Title()));
    m_grid->ShowSeats(m_roster);
    ShowCurrentSeat();
    FocusName();
}

void CClassRosterDlg::ShowGivenPassword(int seat) {
    // At once, not when the run ends: the teacher reads the mark before the next disk.
    m_grid->ShowSeats(m_roster);
    if (seat == m_seat && m_password->Value().empty()) {
        const QSignalBlocker passwordIsOurs(m_password);
        m_password->SetValue(m_roster.At(seat).password);
    }
}

void CClassRosterDlg::ShowCurrentSeat() {
    const QSignalBlocker nameIsOurs(m_name);
    const QSignalBlocker passwordIsOurs(m_password);
    m_name->SetValue(m_roster.At(m_seat).name);
    m_password->SetValue(m_roster.At(m_seat).password);
}

void CClassRosterDlg::FocusName() {
    m_name->setFocus();
    m_name->selectAll();
}

void CClassRosterDlg::OnSeatChanged() {
    m_roster.Commit(std::exchange(m_seat, m_grid->CurrentSeat()));
    ShowCurrentSeat();
}

void CClassRosterDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_grid->SetCurrentSeat(m_seat % kSeats + 1);
        FocusName();
    } else {
        QDialog::keyPressEvent(event);
    }
}

void CClassRosterDlg::OnContextMenu(QPoint point) {
    QMenu menu(this);
    menu.addAction("切り取り", [this] {
        Copy();
        Delete();
    });
    menu.addAction("コピー", [this] { Copy(); });
    if (!QGuiApplication::clipboard()->text().isEmpty()) {
        menu.addAction("貼り付け", [this] { Paste(); });
    }
    menu.addSeparator();
    menu.addAction("挿入", [this] { Insert(); });
    menu.addAction("削除", [this] { Delete(); });
    menu.exec(m_grid->viewport()->mapToGlobal(point));
    ShowRoster();
}

void CClassRosterDlg::Copy() const {
    Sjis names;
    for (const int seat : m_grid->SelectedSeats()) {
        names += m_roster.At(seat).name + "\r\n";
    }
    QGuiApplication::clipboard()->setText(ToQt(names));
}

void CClassRosterDlg::Paste() {
    if (!m_roster.Paste(m_seat, ReadPastedSeats(ToSjis(QGuiApplication::clipboard()->text())))) {
        ShowNotice(this, kNoRoomNotice);
    }
}

void CClassRosterDlg::Insert() {
    if (!m_roster.Insert(m_grid->SelectedSeats())) {
        ShowNotice(this, kNoRoomNotice);
    }
}

void CClassRosterDlg::Delete() {
    m_roster.Delete(m_grid->SelectedSeats());
}

void CClassRosterDlg::OnRenameClass() {
    CClassNameDlg dialog(
        this, m_roster.Title(),
        m_workplace.school.HasTeacherClass() ? std::optional(m_roster.IsTeacherClass()) : std::nullopt);
    while (const std::optional<Sjis> name = dialog.Ask()) {
        const ClassRoster::NamingResult result = m_roster.Rename(*name, dialog.IsTeacherClass());
        if (result == ClassRoster::NamingResult::OtherTeacherClass) {
            ShowNotice(this,
                       "他に「先生」に分類されているクラスがあります。\n"
                       "名簿一覧の画面で灰色になっている名簿が、その\n"
                       "名簿です。\n"
                       "「先生」という分類は、一つのクラスにしか設定で\n"
                       "きません。ですので、その「先生」に分類されてい\n"
                       "るクラスの分類を「児童・生徒」に変更しなおせば、\n"
                       "このクラスを「先生」に分類できるようになります。");
        }
        if (ReportWrite(this, result == ClassRoster::NamingResult::CannotWrite ? Status::Error(EIO) : Status())) {
            return;
        }
    }
}

void CClassRosterDlg::accept() {
    if (const int seat = m_roster.SeatNeedingPassword(); seat != 0) {
        ShowNotice(this, QString("%1番の先生のパスワードを入れてください。\n"
                                 "先生には、パスワードが必要です。")
                             .arg(seat));
        m_grid->SetCurrentSeat(seat);
        // After the button has shown the roster again, which puts the cursor into the name.
        QTimer::singleShot(0, m_password, [this] { m_password->setFocus(); });
        return;
    }
    IdentityDialogs questions(this);
    const desktop::WaitCursor waiting;
    if (ReportWrite(this, m_roster.SaveRoster(questions))) {
        QDialog::accept();
    }
}

void CClassRosterDlg::reject() {
    const Answer answer =
        m_roster.IsModified() ? AskYesNoCancel(this, "名簿が変更されています。\n保存しますか？") : Answer::No;
    if (answer == Answer::Cancel) {
        return;
    }
    m_workplace.importFolder = m_workplace.school.meiboDir;
    if (answer == Answer::Yes) {
        return accept();
    }
    if (const Status removed = m_roster.Abandon(); !removed) {
        ReportWrite(this, removed);
    }
    QDialog::reject();
}

}  // namespace kuralim::roster
