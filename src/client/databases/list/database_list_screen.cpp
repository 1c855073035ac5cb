#include "client/databases/list/database_list_screen.h"

#include <QBoxLayout>

#include "base/format.h"
#include "client/databases/entries/database_screen.h"
#include "client/databases/list/database_rows.h"
#include "client/databases/list/new_database_dialog.h"
#include "client/databases/list/switch_dialogs.h"
#include "client/databases/list/word_list_dialog.h"
#include "client/databases/maintenance/record_edit_screen.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/lists/row_list.h"
#include "desktop/application.h"

namespace kuralim::client {
namespace {

constexpr char kAboutToGo[] = "その必要はありません。\nこのデータベースは、\nもうすぐなくなります。";
constexpr char kNothingToRecover[] = "このデータベースを、\n復活する必要はありません。";

}  // namespace

CDatabaseListDlg::CDatabaseListDlg(QWidget* parent, ClientState& state, MapFactory makeMap)
    : Screen(parent, state, "データベース", "common/database"),
      m_makeMap(std::move(makeMap)),
      m_list(new RowList("データベースリスト")),
      m_menu(new QWidget) {
    AddModeButton("調べよう", "common/search", [this] { ShowMenu(false); })->setChecked(true);
    AddModeButton("その他", "common/settings", [this] { ShowMenu(true); });
    AddMenu();
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_list, 1);
    columns->addWidget(m_menu);
    Body().addLayout(columns);

    m_list->SetColumns(DatabaseColumns());
    m_list->onDecide = [this] { Decide(); };
    Frame().onSizeSwitched = [this] { ShowMenu(!m_menu->isHidden()); };
    state.pictureChooserFolder = {};
    LoadByName();
    ShowMenu(false);
}

void CDatabaseListDlg::AddMenu() {
    auto* column = new QVBoxLayout(m_menu);
    column->setContentsMargins({});
    column->setSpacing(3);
    m_menu->setStyleSheet("QPushButton { font-size: 14px; text-align: left; padding: 3px 6px; min-height: 0; }");

    AddMenuItem("情報を消す・変える・入れかえる", "common/pencil", OnSelectedRow([this](CTagRecord& record) {
                    if (AllowsEditing(record, "このデータベースの情報を\n消す・変えることは禁止しています。")) {
                        CRecordEditDlg(this, m_state, CurrentDatabase::From(record)).exec();
                    }
                }));
    AddMenuItem("キーワードリストを書きかえる", "common/key", OnSelectedRow([this](CTagRecord& record) {
                    if (AllowsEditing(record, KeywordListTexts(m_state).locked)) {
                        CKeywordListDlg(this, m_state, CurrentDatabase::From(record)).exec();
                    }
                }));
    AddMenuItem("種類リストを書きかえる", "common/tag", OnSelectedRow([this](CTagRecord& record) {
                    if (AllowsEditing(record, CategoryListTexts(m_state).locked)) {
                        CCategoryListDlg(this, m_state, CurrentDatabase::From(record)).exec();
                    }
                }));
    AddMenuItem("新しいデータベースを作る", "databases/new_database", [this] { MakeDatabase(); });
    AddMenuItem("データベースを消す／復活させる", "common/trash",
                OnSelectedRow([this](CTagRecord& record) { DeleteOrRecover(record); }));
    AddMenuItem("データベースの名前を変える", "common/text",
                OnSelectedRow([this](CTagRecord& record) { Rename(record); }));
    if (m_state.session.isTeacher) {
        AddMenuItem("**情報の表示状態の切替**", "common/eye",
                    OnSelectedRow([this](CTagRecord& record) { CDisplayModeDlg(this, m_state.link, record).exec(); }));
        AddMenuItem("**情報の追加変更状態の切替**", "common/lock",
                    OnSelectedRow([this](CTagRecord& record) { CEditModeDlg(this, m_state.link, record).exec(); }));
    }
    column->addStretch();
}

void CDatabaseListDlg::AddMenuItem(const QString& text, const QString& picture, Action action) {
    auto* button = new QPushButton(desktop::PictureIcon(picture), text);
    button->setIconSize({24, 24});
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        action();
        m_list->setFocus();
    });
    m_menu->layout()->addWidget(button);
}

Screen::Action CDatabaseListDlg::OnSelectedRow(RowAction action) {
    return [this, action = std::move(action)] {
        if (auto selected = m_list->Current()) {
            action(selected->record);
            m_list->Change(selected->id, [&](Row& row) { row = DatabaseRow(selected->record); });
        }
    };
}

void CDatabaseListDlg::ShowMenu(bool shown) {
    m_menu->setVisible(shown);
    DecideButton().setVisible(!shown);
    m_list->ShowColumn(kDatabaseSchool, !shown || Frame().Mode() != SizeMode::Small);
    if (shown) {
        SetSection(" その他 ");
        SetGuide("データベースをえらんでから、その他のメニューをえらぼう。",
                 "データベースを選んでから、その他のメニューを選ぼう。");
    } else {
        SetSection("調べよう");
        SetGuide("どれを調べる？（データベースをえらんで「決めた」をおそう）",
                 "どれを調べる？（データベースを選んで「決めた」をおそう）");
    }
    m_list->setFocus();
}

void CDatabaseListDlg::LoadList() {
    const desktop::WaitCursor wait;
    std::vector<Row> rows;
    for (const CTagRecord& record :
         m_state.link.AskRecords(CommandLine(CommandCode::DatabaseList)).value_or(std::vector<CTagRecord>())) {
        rows.push_back(DatabaseRow(record));
    }
    m_list->Reload(std::move(rows));
}

void CDatabaseListDlg::LoadByName() {
    m_list->SetSorting(KeyOfEachRow(DatabaseSortKey), {.column = kDatabaseName});
    LoadList();
    m_list->Select(0);
}

void CDatabaseListDlg::Decide() {
    const auto row = m_list->Current();
    if (!row || !m_menu->isHidden()) {
        return;
    }
    const CurrentDatabase database = CurrentDatabase::From(row->record);
    if (database.deletePending) {
        return;
    }
    CDatabaseDlg(this, m_state, database, m_makeMap).exec();
    m_list->Order().column == kDatabaseName ? LoadByName() : LoadList();
    m_list->setFocus();
}

bool CDatabaseListDlg::AllowsEditing(const CTagRecord& record, const Sjis& refusal) {
    const bool isLocked = IsOn(record, DatabaseSwitch::EditLocked);
    if (isLocked) {
        ShowNotice(refusal);
    }
    return !isLocked;
}

void CDatabaseListDlg::MakeDatabase() {
    const auto names = CNewDatabaseDlg(this, m_state).Ask();
    if (names && CreateDatabase(m_state.link, *names)) {
        LoadByName();
    }
}

/// `OkWithNews` says that the database is already marked for deletion.
Reply CDatabaseListDlg::AskRightToManage(const CurrentDatabase& database) {
    return m_state.link.NetCommand(CommandLine(CommandCode::DbDeleteCheck, Format("%u", database.number)));
}

void CDatabaseListDlg::DeleteOrRecover(CTagRecord& record) {
    const CurrentDatabase database = CurrentDatabase::From(record);
    const auto confirm = [this](const Sjis& question) {
        return CAskDlg(this, m_state.ConfirmCaption(), question).Ask();
    };
    const Reply right = AskRightToManage(database);
    if (database.deletePending) {
        if (right != Reply::OkWithNews) {
            ShowNotice(kNothingToRecover);
        } else if (confirm(Format("消す予定だった\n『%s』\nを元にもどして、使えるようにします。\nいいよね？",
                                  database.name)) &&
                   m_state.link.Accepts(CommandLine(CommandCode::DbRecover, Format("%u", database.number)))) {
            record.Set("DELF", "0");
        }
    } else if (right == Reply::Refused) {
        ShowNotice("データベースは、\n作った人と先生しか消せません。");
    } else if (right == Reply::OkWithNews) {
        ShowNotice(kAboutToGo);
    } else if (confirm(Format("『%s』\nというデータベースを消します。\n本当になくなってもいいの？", database.name)) &&
               m_state.link.Accepts(CommandLine(CommandCode::DbDelete, Format("%u", database.number)))) {
        record.Set("DELF", "1");
    }
}

void CDatabaseListDlg::Rename(CTagRecord& record) {
    const CurrentDatabase database = CurrentDatabase::From(record);
    if (database.deletePending) {
        ShowNotice(kAboutToGo);
    } else if (AskRightToManage(database) == Reply::Refused) {
        ShowNotice("データベースは、\n作った人と先生しか名前をかえられません。");
    } else if (const auto names = CNewDatabaseDlg(this, m_state, DatabaseNames::From(record)).Ask();
               names && RenameDatabase(m_state.link, database, *names)) {
        names->WriteTo(record);
    }
}

void CDatabaseListDlg::ShowNotice(const Sjis& text) {
    CNoticeDlg(this, m_state.ConfirmCaption(), text, kLongNotice).Run();
}

}  // namespace kuralim::client
