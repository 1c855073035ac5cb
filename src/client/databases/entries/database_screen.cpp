#include "client/databases/entries/database_screen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

#include "base/format.h"
#include "client/databases/adding/add_info_screen.h"
#include "client/databases/entries/entry_note.h"
#include "client/databases/entries/keyword_search_dialog.h"
#include "client/databases/entries/record_list.h"
#include "client/databases/entry_rows.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/handoff/hand_off.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/transfer/note_download.h"
#include "desktop/application.h"
#include "desktop/window_names.h"
#include "pictures/qt_text.h"

namespace kuralim::client {

CDatabaseDlg::CDatabaseDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database,
                           const MapFactory& makeMap)
    : Screen(parent, state, Format("データベース名：%s", database.name), "common/database"),
      m_database(state.link, database),
      m_entries(new RecordList(state, m_database)),
      m_parentTotal(new QLabel),
      m_childTotal(new QLabel) {
    AddButtons();
    LayOutBody();
    CreateMap(makeMap);
    m_entries->onDecide = [this] { OpenSelected(); };
    m_entries->onSelectionChanged = [this] { ShowListState(); };
    m_entries->LoadBookmarks();
    m_entries->ListAll();
    m_entries->setFocus();
    ShowListState();
    if (database.mapFirst) {
        QTimer::singleShot(0, m_mapButton, &QPushButton::click);
    }
}

void CDatabaseDlg::AddButtons() {
    const auto onList = [this](Action action) {
        return [this, action = std::move(action)] {
            action();
            ShowListState();
            m_listButton->setChecked(true);
            m_entries->setFocus();
        };
    };
    m_listButton = AddModeButton("さがす", "common/search", [this] { m_entries->setFocus(); });
    m_listButton->setChecked(true);
    m_mapButton = AddModeButton("マップ", "common/map", [this] { ShowMap(); });
    AddModeButton("情報を加える", "databases/add_entry", onList([this] { AddInformationButton(); }));

    m_familyButton = AddToolButton("親と子", kFamilyPicture, onList([this] { m_entries->ToggleChildren(); }));
    AddToolButton("全部", "common/list", onList([this] { m_entries->ListAll(); }));
    AddToolButton("キーワードで", "common/key", onList([this] { KeywordSearchButton(); }));
    AddToolButton("新情報", "common/star", onList([this] { NewInformationButton(); }));
    AddToolButton("コピー", "common/copy", onList([this] { CopyToNoteFolder(); }));
}

void CDatabaseDlg::LayOutBody() {
    SetSection("　さがす　");
    SetGuide("どれを調べる？(情報をえらんで｢決めた｣をおそう)", "どれを調べる？(情報を選んで｢決めた｣をおそう)");
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(m_parentTotal);
    totals->addSpacing(16);
    totals->addWidget(m_childTotal);
    Body().addWidget(m_entries, 1);
    Body().addLayout(totals);
}

void CDatabaseDlg::ShowListState() {
    m_parentTotal->setText(ToQt(Format("親情報：%4d件", m_database.Totals().parents)));
    m_childTotal->setText(ToQt(Format("子情報：%4d件", m_database.Totals().children)));
    const bool folds = m_entries->IsInShownFamily();
    m_familyButton->setText(folds ? "親だけ" : "親と子");
    m_familyButton->setAccessibleName(m_familyButton->text());
    m_familyButton->SetPicture(folds ? kParentPicture : kFamilyPicture);
}

void CDatabaseDlg::reject() {
    if ((!IsOnMap() || m_map->MayClose()) && MayLeaveScreen(*this, m_state, "\n子情報を書いてるよ。")) {
        Screen::reject();
    }
}

void CDatabaseDlg::Decide() {
    const Qt::KeyboardModifiers held = QApplication::keyboardModifiers();
    if (OpenSelected() && held.testFlag(Qt::ControlModifier)) {
        m_entries->Select(m_entries->CurrentPosition() + 1);
    }
    m_entries->setFocus();
}

void CDatabaseDlg::KeywordSearchButton() {
    m_database.UpdateTotals();
    if (CKeywordSearchDlg(this, m_state, m_searchKeywords).exec() == Accepted) {
        const Sjis keywords = m_searchKeywords.Text();
        keywords.empty() ? m_entries->ListAll() : m_entries->ListByKeywords(keywords);
    }
}

void CDatabaseDlg::NewInformationButton() {
    m_database.UpdateTotals();
    m_entries->ListNew();
}

void CDatabaseDlg::AddInformationButton() {
    if (m_database.Info().editLocked) {
        ShowAddingForbidden(this, m_state);
        return;
    }
    CAddInfoDlg screen(this, m_state, m_database);
    if (screen.exec() != Accepted) {
        return;
    }
    if (const int parent = screen.Request().parent; parent != 0) {
        m_database.UpdateTotals();
        m_entries->Reveal(parent);
    } else {
        m_entries->ListAll();
    }
}

void CDatabaseDlg::CopyToNoteFolder() {
    const auto row = m_entries->Current();
    if (!row) {
        return;
    }
    if (IsDeleted(row->record)) {
        CMessageDlg(this, m_state.Word("確認（かくにん）", "確認"),
                    "\n　　　この情報は消えていますので、\n　　　ディスクへコピーできません。")
            .Run();
        return;
    }
    const auto note = NotePathOf(m_state.settings, row->record);
    const Sjis title = ReadNoteTitle(m_state.settings, row->record);
    if (note && ConfirmCopy(this, m_state, title) &&
        CopyFileReportAll(*note, MakeTempNoteName(m_state.currentNoteFolder, m_state.editor.OpenNote()))) {
        ReportCopy(this, m_state, title, Download::Done);
    }
}

void CDatabaseDlg::CreateMap(const MapFactory& makeMap) {
    if (makeMap) {
        m_map.reset(makeMap(this, {.state = m_state,
                                   .database = m_database,
                                   .openInViewer = [this](const CTagRecord& entry) { return OpenFromMap(entry); },
                                   .showList = [this] { LeaveMap(); },
                                   .endScreen = [this] { reject(); }}));
    }
    m_mapButton->setEnabled(m_map != nullptr);
    if (m_map) {
        m_map->hide();
        qobject_cast<QBoxLayout*>(layout())->addWidget(m_map.get(), 1);
    } else if (makeMap) {
        ShowError(parentWidget(), "情報マップ画面の初期化に失敗しました。\n情報マップ機能は使用できません");
    }
}

void CDatabaseDlg::ShowMap() {
    const desktop::WaitCursor wait;
    const auto row = m_entries->Current();
    SwitchToMap(true);
    if (!m_map->Open(row ? NumberOf(row->record) : EntryNumber())) {
        SwitchToMap(false);
    }
}

void CDatabaseDlg::LeaveMap() {
    const EntryNumber current = m_map->CurrentEntry().value_or(EntryNumber());
    m_map->Close();
    SwitchToMap(false);
    m_entries->LoadBookmarks();
    m_entries->ListAllAt(current);
    ShowListState();
}

void CDatabaseDlg::SwitchToMap(bool shown) {
    Contents().setVisible(!shown);
    m_map->setVisible(shown);
    Frame().HoldSize(shown ? std::optional(SizeMode::FullScreen) : std::nullopt);
    if (!shown) {
        m_listButton->setChecked(true);
        m_entries->setFocus();
    }
}

void CDatabaseDlg::changeEvent(QEvent* event) {
    // The map fills the screen and would bury the other two programs.
    if (event->type() == QEvent::ActivationChange && IsOnMap() && QApplication::activeWindow() == this &&
        QApplication::activeModalWidget() == this) {
        for (const char* windowClass : {desktop::kViewerWindowClass, desktop::kEditorWindowClass}) {
            if (const auto other = desktop::FindWindowByClass(windowClass)) {
                other->RaiseUnlessMinimised();
            }
        }
    }
    Screen::changeEvent(event);
}

}  // namespace kuralim::client
