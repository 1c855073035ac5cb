#include "client/databases/list/word_list_dialog.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>

#include "base/format.h"
#include "client/databases/entry_rows.h"
#include "client/databases/list/name_fields.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/lists/row_list.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxKeywordBytes = 16;
constexpr std::size_t kMaxKindBytes = 8;
constexpr int kFormWidth = 210;

enum WordColumn { kReading, kName, kUses };

}  // namespace

WordListDialog::WordListDialog(QWidget* parent, ClientState& state, const CurrentDatabase& database, WordList words,
                               WordListTexts texts, std::size_t maxNameBytes)
    : StepDialog(parent, state, ToQt(texts.caption)),
      m_database(state.link, database),
      m_words(std::move(words)),
      m_texts(std::move(texts)),
      m_list(new RowList("リスト")),
      m_modes(new QButtonGroup(this)),
      m_heading(desktop::TextLabel({}, desktop::TextRole::Heading)),
      m_readingPrompt(new QLabel("読みがなは")),
      m_reading(new ReadingField),
      m_namePrompt(new QLabel(ToQt(m_texts.namePrompt))),
      m_name(new desktop::EntryField(ToQt(m_texts.nameLabel), maxNameBytes)),
      m_form(NewForm()) {
    LayOutBody();
    AddButton("決めた", "common/ok", [this] { Decide(); })->setDefault(true);
    AddButton("終わり", "common/finish", [this] { reject(); });
    m_reading->onEntered = [this] { ShowStep(false); };
    m_list->onDecide = m_list->onDeleteKey = [this] {
        if (m_mode == Mode::Deleting) {
            DeleteWord();
        }
    };
    LoadList();
    EnterMode(Mode::Adding);
}

QGroupBox* WordListDialog::NewForm() {
    auto* form = new QGroupBox;
    form->setFixedWidth(kFormWidth);
    auto* column = new QVBoxLayout(form);
    for (QWidget* part : std::initializer_list<QWidget*>{m_heading, m_readingPrompt, m_reading, m_namePrompt, m_name}) {
        column->addWidget(part);
    }
    column->addWidget(desktop::PictureLabel("common/pencil", {56, 56}), 1, Qt::AlignBottom | Qt::AlignRight);
    return form;
}

void WordListDialog::LayOutBody() {
    auto* modes = new QHBoxLayout;
    const auto addMode = [&](const QString& text, const QString& picture, Mode mode) {
        auto* button = new desktop::PictureButton(text, picture);
        button->setCheckable(true);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, mode] { EnterMode(mode); });
        m_modes->addButton(button, static_cast<int>(mode));
        modes->addWidget(button);
    };
    addMode("加える", "common/add", Mode::Adding);
    addMode("変える", "common/pencil", Mode::Changing);
    addMode("消す", "common/trash", Mode::Deleting);
    modes->addStretch();

    m_list->SetColumns({{.heading = "読みがな"},
                        {.heading = m_texts.nameLabel},
                        {.heading = "件数", .sample = "0000", .alignment = Qt::AlignRight}});
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_list, 1);
    columns->addWidget(m_form);

    Body().addLayout(modes);
    Body().addWidget(
        desktop::TextLabel(ToQt(Format("データベース：%s", m_database.Info().name)), desktop::TextRole::Heading));
    Body().addLayout(columns, 1);
}

void WordListDialog::LoadList() {
    const auto words = m_database.IsOpen() ? m_words.Fetch() : std::nullopt;
    if (!words) {
        return;
    }
    const int position = m_list->CurrentPosition();
    std::vector<Row> rows;
    for (const auto& [reading, name, uses] : *words) {
        rows.push_back({.id = name, .cells = {reading, name, Sjis::Number(uses)}});
    }
    m_list->SetRows(std::move(rows), m_texts.emptyList);
    m_list->Select(position);
}

void WordListDialog::EnterMode(Mode mode) {
    if (mode != Mode::Adding && m_list->Count() == 0) {
        CNoticeDlg(this, m_state.ConfirmCaption(),
                   mode == Mode::Changing ? m_texts.nothingToChange : m_texts.nothingToDelete)
            .Run();
        mode = Mode::Adding;
    }
    m_mode = mode;
    QAbstractButton* button = m_modes->button(static_cast<int>(mode));
    button->setChecked(true);
    m_form->setTitle(button->text());
    m_reading->clear();
    m_name->clear();
    ShowStep(false);
}

/// A teacher may lock the database while the list is open, and unlock it again: every change goes to the server,
/// and the lock is told only when the server refuses that change for it.
void WordListDialog::ShowLocked() {
    CNoticeDlg(this, m_state.ConfirmCaption(), m_texts.locked, kLongNotice).Run();
}

const WordListTexts::Action& WordListDialog::ActionTexts() const {
    return m_mode == Mode::Adding ? m_texts.adding : m_texts.changing;
}

void WordListDialog::ShowStep(bool asksName) {
    m_asksName = asksName;
    const bool types = m_mode != Mode::Deleting;
    m_heading->setText(ToQt(ActionTexts().heading));
    m_heading->setVisible(types);
    m_readingPrompt->setVisible(types);
    m_reading->setVisible(types);
    m_namePrompt->setVisible(asksName);
    m_name->setVisible(asksName);
    if (types) {
        SetGuide(asksName ? m_texts.nameGuide : m_texts.readingGuide);
        (asksName ? m_name : m_reading)->setFocus();
    } else {
        SetGuide(m_state.Word("どれを消す？（キーワードをえらんで「決めた」をおそう）",
                              "どれを消す？（キーワードを選んで「決めた」をおそう）"));
        m_list->setFocus();
    }
}

void WordListDialog::Decide() {
    if (m_mode == Mode::Deleting) {
        DeleteWord();
    } else if (m_asksName) {
        StoreWord();
    } else if (m_reading->Check(m_state)) {
        ShowStep(true);
    }
}

bool WordListDialog::Confirm(const ListWord& word, const Sjis& question) {
    const Sjis text =
        Format("読みがなは、『%s』\n%sは、『%s』\n%s", word.reading, m_texts.nameInQuestion, word.name, question);
    return CAskDlg(this, m_state.ConfirmCaption(), text).Ask();
}

void WordListDialog::StoreWord() {
    // Searches and changes send names as the words of a command, so a name cannot hold a blank.
    const ListWord word{TrimmedValue(*m_reading), TrimmedValue(*m_name).Replaced(" ", {})};
    if (word.name.empty() || !AllowsName(word.name, m_mode)) {
        m_name->setFocus();
        return;
    }
    const bool adds = m_mode == Mode::Adding;
    const Sjis oldName = m_list->Current().value_or(Row()).id;
    if (!Confirm(word, adds ? Sjis("を加えていいの？") : Sjis("に変えていいの？"))) {
        ShowStep(false);
        return;
    }
    const WordList::Change result = adds ? m_words.Add(word) : m_words.Replace(oldName, word);
    if (result == WordList::Change::Forbidden) {
        ShowLocked();
    } else if (result == WordList::Change::NameTaken || result == WordList::Change::ReadingTaken) {
        const Sjis& text = result == WordList::Change::NameTaken ? ActionTexts().nameTaken : ActionTexts().readingTaken;
        CNoticeDlg(this, m_state.ConfirmCaption(), text, kLongNotice).Run();
    }
    LoadList();
    if (result == WordList::Change::Done) {
        m_list->SelectId(word.name);
    }
    EnterMode(m_list->Count() == 0 ? Mode::Adding : m_mode);
}

void WordListDialog::DeleteWord() {
    const auto row = m_list->Current();
    if (!row || !AllowsDeleting(m_list->Count())) {
        return;
    }
    if (row->Cell(kUses).ToInt() != 0) {
        CMessageDlg(this, "ヒント", m_texts.inUse).Run();
    } else if (Confirm({row->Cell(kReading), row->Cell(kName)}, "を消していいの？")) {
        const WordList::Change result = m_words.Remove(row->id);
        if (result == WordList::Change::Failed) {
            reject();
            return;
        }
        if (result == WordList::Change::Forbidden) {
            ShowLocked();
        } else {
            m_list->Select(m_list->CurrentPosition() - 1);
            LoadList();
        }
    }
    EnterMode(m_list->Count() == 0 ? Mode::Adding : Mode::Deleting);
}

CKeywordListDlg::CKeywordListDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database)
    : WordListDialog(parent, state, database, WordList::Keywords(state.link), KeywordListTexts(state),
                     kMaxKeywordBytes) {}

CCategoryListDlg::CCategoryListDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database)
    : WordListDialog(parent, state, database, WordList::Categories(state.link), CategoryListTexts(state),
                     kMaxKindBytes) {}

bool CCategoryListDlg::AllowsName(const Sjis& name, Mode mode) {
    if (name != kDeletedKind) {
        return true;
    }
    CHintDlg(this, "ヒント",
             mode == Mode::Adding ? Format("\n   『%s』を種類名に加えることは\n   できません。", name)
                                  : Format("\n   種類名を『%s』に変えることは\n   できません。", name))
        .Run();
    return false;
}

bool CCategoryListDlg::AllowsDeleting(int wordCount) {
    if (wordCount > 1) {
        return true;
    }
    CMessageDlg(this, "ヒント",
                "データベースには、種類が少なくとも一つ必要です。\nどうしても、この種類情報を消したいのであれば、\n"
                "もう一つ別の種類情報を加えてからにしてください。")
        .Run();
    return false;
}

}  // namespace kuralim::client
