#include "editor/dialogs/add_note_dialog.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

constexpr QSize kListSize(480, 260);

QString PictureOf(NoteEntry::Kind kind, bool isMail) {
    switch (kind) {
    case NoteEntry::Kind::Parent: return "common/folder_up";
    case NoteEntry::Kind::Folder: return "common/folder";
    case NoteEntry::Kind::Note: break;
    }
    return isMail ? "common/mail" : "common/note";
}

class CAddNoteConfirmDlg : public desktop::MascotBox {
public:
    CAddNoteConfirmDlg(const Messages& messages, const Sjis& title)
        : MascotBox(messages.Parent(), ToQt(messages.Words().Caption()), "を、このページの後に入れます。") {
        SetPicture("mascot/ask");
        SetHeading("「" + ToQt(title) + "」");
        SetHint(ToQt(messages.Text(MessageId::TipInsertBefore)));
        AddButton("はい", desktop::kBoxOk);
        AddButton("やめる", desktop::kBoxCancel);
    }
};

}  // namespace

CAddNoteDlg::CAddNoteDlg(const Messages& messages, NoteFolders folders)
    : QDialog(messages.Parent()),
      m_messages(messages),
      m_folders(std::move(folders)),
      m_tabs(new QTabBar),
      m_list(new QTreeWidget),
      m_instruction(desktop::TextLabel({}, desktop::TextRole::Guide)) {
    setWindowTitle("どのノート・メールを加える？");
    if (m_folders.notes.empty()) {
        m_folders.notes = m_folders.start;
    }
    m_tabs->setAccessibleName("ノート・メール");
    m_tabs->setIconSize({32, 32});
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(desktop::PictureIcon("common/note"), "ノート");
    if (!m_folders.mail.empty()) {
        m_tabs->addTab(desktop::PictureIcon("common/mail"), "メール");
    }
    m_list->setAccessibleName("題名");
    m_list->setColumnCount(2);
    m_list->setRootIsDecorated(false);
    m_list->setIconSize({24, 24});
    m_list->setMinimumSize(kListSize);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    auto* tabbed = new QVBoxLayout;
    tabbed->setSpacing(0);
    tabbed->addWidget(m_tabs);
    tabbed->addWidget(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tabbed, 1);
    QBoxLayout* bottom = desktop::AddDialogButtons(*this, *layout, "決めた").row;
    bottom->insertWidget(0, desktop::PictureLabel("mascot/hello", {56, 56}));
    bottom->insertWidget(1, m_instruction);

    connect(m_tabs, &QTabBar::currentChanged, this, &CAddNoteDlg::OnTabChanged);
    connect(m_list, &QTreeWidget::doubleClicked, this, &QDialog::accept);
}

std::optional<NoteToAdd> CAddNoteDlg::Run() {
    if (!ShowFolder(kNotesTab, m_folders.start) && !ShowFolder(kMailTab, m_folders.mail)) {
        m_messages.Confirm(MessageId::NoOtherNoteOnDisk);
        return std::nullopt;
    }
    while (exec() == Accepted) {
        const NoteEntry& note = m_entries[m_list->currentIndex().row()];
        CAddNoteConfirmDlg question(m_messages, note.title);
        if (question.Run() != desktop::kBoxOk) {
            break;
        }
        if (!question.CtrlHeld() || m_messages.Ask(MessageId::InsertBeforePage)) {
            return NoteToAdd{note.path, question.CtrlHeld()};
        }
    }
    return std::nullopt;
}

Sjis CAddNoteDlg::Noun() const {
    return m_tabs->currentIndex() == kMailTab ? Sjis("メール") : Sjis("ノート");
}

bool CAddNoteDlg::ShowFolder(int tab, const Path& folder) {
    std::vector<NoteEntry> entries = folder.empty() ? std::vector<NoteEntry>() : ListNotes(folder, RootOf(tab));
    if (entries.empty()) {
        return false;
    }
    m_entries = std::move(entries);
    SelectTab(tab);
    m_list->clear();
    for (const NoteEntry& entry : m_entries) {
        const Sjis pages = entry.kind == NoteEntry::Kind::Note ? Format("%2d", entry.pages) : Sjis();
        auto* row = new QTreeWidgetItem(m_list, {ToQt(entry.title), ToQt(pages)});
        row->setIcon(0, desktop::PictureIcon(PictureOf(entry.kind, tab == kMailTab)));
        if (entry.kind == NoteEntry::Kind::Parent) {
            row->setData(0, Qt::AccessibleTextRole, "..");
        }
    }
    const Sjis heading =
        tab == kMailTab ? "メールの題名" : Format("ノートの題名  %s", "[" + AbbreviatePath(folder) + "]");
    m_list->setHeaderLabels({ToQt(heading), "ページ数"});
    m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->setFocus();
    const Sjis instruction =
        m_messages.IsAdult() ? Sjis("%sを選んで\n「決めた」をおそう") : Sjis("%sをえらんで\n「決めた」をおそう");
    m_instruction->setText(ToQt(Format(instruction, Noun())));
    return true;
}

void CAddNoteDlg::SelectTab(int tab) {
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(tab);
}

void CAddNoteDlg::OnTabChanged(int tab) {
    if (!ShowFolder(tab, RootOf(tab))) {
        m_messages.Confirm(tab == kMailTab ? MessageId::NoMailToAdd : MessageId::NoOtherNoteOnDisk);
        const int other = tab == kMailTab ? kNotesTab : kMailTab;
        SelectTab(other);
        ShowFolder(other, RootOf(other));
    }
}

void CAddNoteDlg::accept() {
    if (m_list->selectedItems().isEmpty()) {
        m_messages.Confirm(m_messages.Text(MessageId::ChooseFirst, Noun()));
        return;
    }
    const NoteEntry entry = m_entries[m_list->currentIndex().row()];
    if (entry.kind == NoteEntry::Kind::Note) {
        QDialog::accept();
    } else {
        ShowFolder(m_tabs->currentIndex(), entry.path);
    }
}

}  // namespace kuralim::editor
