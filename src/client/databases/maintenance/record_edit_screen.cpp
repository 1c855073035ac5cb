#include "client/databases/maintenance/record_edit_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScreen>

#include "base/format.h"
#include "client/databases/entry_rows.h"
#include "client/databases/word_pickers.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/frame/size_mode.h"
#include "client/shell/lists/note_picker.h"
#include "desktop/application.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

/// The kinds and the keywords beside the list take the same width, so that the list narrows alike for both.
constexpr int kChoicesWidth = 210;

/// Wide enough for whole titles and for whose entry each is, also where the choices beside narrow the list: it then
/// scrolls sideways rather than cut them.
std::vector<Column> MaintenanceColumns(bool showNames) {
    std::vector<Column> columns = {{.heading = " 番号", .sample = "あ 0000", .alignment = Qt::AlignRight},
                                   {.heading = "　子", .sample = "(0000)"},
                                   {.heading = "種類", .sample = "ああああ"},
                                   {.heading = "題名",
                                    .sample = showNames ? "あああああああああああああ" : "ああああああああああああ",
                                    .grows = true}};
    if (showNames) {
        columns.push_back({.heading = "だれから", .sample = "000000あああああ"});
        columns.push_back({.heading = "年 月 日", .sample = "00.00.00"});
    } else {
        columns.push_back({.heading = "キーワード", .sample = "あああああああああああああ", .sorts = false});
    }
    return columns;
}

}  // namespace

CRecordEditDlg::CRecordEditDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database)
    : Screen(parent, state, "情報を消そう・変えよう・入れかえよう", "common/pencil"),
      m_database(state.link, database),
      m_entries(m_database, state.session.isTeacher),
      m_name(desktop::TextLabel(ToQt(Format("データベース：%s", database.name)), desktop::TextRole::Heading)),
      m_list(new RowList("情報")),
      m_kinds(new KindPicker("情報の種類はどれ？")),
      m_keywords(new KeywordPicker("キーワードはどれにする？", state.Word("えらんだキーワード", "選んだキーワード"),
                                   Qt::Vertical)),
      m_notes(new NotePicker(state)) {
    // The smallest window has no room for the choices beside the list.
    Frame().HoldSize(NextSizeMode(SizeMode::Small, screen()->geometry().width()));
    AddButtons();
    LayOutBody();
    ConnectControls();
    ShowMode();
}

void CRecordEditDlg::AddButtons() {
    const auto enter = [this](Mode mode) { return [this, mode] { EnterMode(mode); }; };
    AddModeButton("消す・復活する", "common/trash", enter(Mode::Deleting))->setChecked(true);
    AddModeButton("種類を変える", "common/tag", enter(Mode::ChangingKind));
    AddModeButton("ｷｰﾜｰﾄﾞを変える", "common/key", enter(Mode::ChangingKeywords));
    AddModeButton("入れかえる", "common/refresh", enter(Mode::ChoosingEntry))
        ->setDisabled(m_database.Info().exchangeLocked);
    m_next = AddBottomButton("次へ", "common/key", [this] { CommitKeywords(); });
}

void CRecordEditDlg::LayOutBody() {
    m_list->SetColumns(MaintenanceColumns(m_database.Info().showNames));
    m_kinds->setFixedWidth(kChoicesWidth);
    m_keywords->setFixedWidth(kChoicesWidth);
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_list, 1);
    columns->addWidget(m_kinds);
    columns->addWidget(m_keywords);
    columns->addWidget(m_notes, 1);
    Body().addWidget(m_name);
    Body().addLayout(columns, 1);
}

void CRecordEditDlg::ConnectControls() {
    m_kinds->onDecide = m_keywords->List().onDecide = m_notes->onDecide = [this] { Decide(); };
    m_list->onDecide = [this] {
        if (m_mode == Mode::Deleting || m_mode == Mode::ChoosingEntry) {
            Decide();
        }
    };
    m_list->onSelectionChanged = [this] { ShowEntryKeywords(); };
}

bool CRecordEditDlg::LoadRecords() {
    const auto entries = m_entries.LoadRecords();
    if (entries && entries->empty()) {
        CNoticeDlg(parentWidget(), m_state.ConfirmCaption(), "\nあなたの情報はありませんでした。").Run();
        return false;
    }
    std::vector<Row> rows;
    for (const CTagRecord& entry : entries.value_or(Entries())) {
        rows.push_back(EntryRow(entry, m_database.Info().showNames));
    }
    m_list->SetRows(std::move(rows));
    return true;
}

void CRecordEditDlg::EnterMode(Mode mode) {
    if (mode == m_mode) {
        return;
    }
    const desktop::WaitCursor wait;
    m_mode = mode;
    if (mode == Mode::ChangingKind) {
        m_kinds->LoadCategories(m_state.link);
    } else if (mode == Mode::ChangingKeywords) {
        m_keywords->LoadKeywords(WordList::Keywords(m_state.link));
        m_keywords->List().clearSelection();
        ShowEntryKeywords();
    } else if (mode == Mode::ChoosingNote) {
        m_notes->ListNotes();
    }
    ShowMode();
}

void CRecordEditDlg::ShowEntryKeywords() {
    if (const auto row = m_list->Current()) {
        m_keywords->SetSlots(KeywordSlots::Of(row->record));
    }
}

void CRecordEditDlg::ShowMode() {
    const bool choosesNote = m_mode == Mode::ChoosingNote;
    m_name->setVisible(!choosesNote);
    m_list->setVisible(!choosesNote);
    m_notes->setVisible(choosesNote);
    m_kinds->setVisible(m_mode == Mode::ChangingKind);
    m_keywords->setVisible(m_mode == Mode::ChangingKeywords);
    m_next->setVisible(m_mode == Mode::ChangingKeywords);
    ShowGuide();
    (choosesNote ? m_notes : m_list)->setFocus();
}

void CRecordEditDlg::ShowGuide() {
    switch (m_mode) {
    case Mode::Deleting:
        SetSection("消す・復活する");
        return SetGuide("どれを消す・復活する？（えらんで「決めた」をおそう）",
                        "どれを消す・復活する？（選んで「決めた」をおそう）");
    case Mode::ChangingKind:
        SetSection("種類を変える");
        return SetGuide("情報をえらんでから種類をえらんで「決めた」をおそう",
                        "情報を選んでから種類を選んで「決めた」をおそう");
    case Mode::ChangingKeywords:
        SetSection("キーワードを変える");
        return SetGuide("情報をえらんでからキーワードをえらんで「決めた」をおそう",
                        "情報を選んでからキーワードを選んで「決めた」をおそう");
    case Mode::ChoosingEntry:
        SetSection("入れかえる");
        return SetGuide("どれを入れかえる？（えらんで「決めた」をおそう）",
                        "どれを入れかえる？（選んで「決めた」をおそう）");
    case Mode::ChoosingNote:
        return SetGuide("どのノートと入れかえる？（ノートをえらんで「決めた」をおそう）",
                        "どのノートと入れかえる？（ノートを選んで「決めた」をおそう）");
    }
}

void CRecordEditDlg::Decide() {
    switch (m_mode) {
    case Mode::Deleting: return DeleteOrRestore();
    case Mode::ChangingKind: return ChangeKind();
    case Mode::ChangingKeywords: return ToggleKeyword();
    case Mode::ChoosingEntry: return PickExchangeRecord();
    case Mode::ChoosingNote: return ExchangeNote();
    }
}

}  // namespace kuralim::client
