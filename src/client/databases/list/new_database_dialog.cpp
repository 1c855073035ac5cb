#include "client/databases/list/new_database_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <algorithm>

#include "client/databases/list/name_fields.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/link/class_lists.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxNameBytes = 32;
constexpr int kPromptWidth = 140;

struct Prompt {
    const char* label;
    const char* asking;
    const char* answered;
};

constexpr Prompt kPrompts[] = {{"読みがな", "読みがな？", "読みがなは"},
                               {"データベース名", "データベース名？", "データベース名は"},
                               {"科目", "科目？", "科目は"},
                               {"学年", "学年？", "学年は"}};

/// Selects the first of `choices` that begins with `current`, or else the first of all.
QListWidget* NewChoiceList(const QString& name, const std::vector<Sjis>& choices, const Sjis& current) {
    auto* list = new QListWidget;
    list->setAccessibleName(name);
    list->setMinimumHeight(60);
    list->ensurePolished();
    for (const Sjis& choice : choices) {
        list->addItem(ToQt(choice));
    }
    const auto found =
        std::ranges::find_if(choices, [&](const Sjis& choice) { return choice.StartsWithNoCase(current); });
    list->setCurrentRow(found == choices.end() ? 0 : static_cast<int>(found - choices.begin()));
    return list;
}

QLayout* CurrentValues(const DatabaseNames& names) {
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    for (int column = 0; const Sjis& value : {names.reading, names.name, names.subject, names.grade}) {
        grid->addWidget(desktop::TextLabel(kPrompts[column].label, desktop::TextRole::Small), 0, column);
        grid->addWidget(desktop::TextLabel(ToQt(value), desktop::TextRole::Heading), 1, column);
        ++column;
    }
    return grid;
}

}  // namespace

CNewDatabaseDlg::CNewDatabaseDlg(QWidget* parent, ClientState& state, const std::optional<DatabaseNames>& current)
    : StepDialog(parent, state, current ? "データベースの名前・学年・科目を変える" : "新しいデータベースを作ろう"),
      m_renames(current.has_value()),
      m_subjects(FetchSubjects(state.link)),
      m_grades(OfferedGrades(state.session)),
      m_reading(new ReadingField),
      m_name(new desktop::EntryField(kPrompts[kName].label, kMaxNameBytes)),
      m_subjectList(NewChoiceList(kPrompts[kSubject].label, m_subjects, current ? current->subject : Sjis())),
      m_subject(desktop::TextLabel({}, desktop::TextRole::Heading)),
      m_gradeList(NewChoiceList(kPrompts[kGrade].label, m_grades, current ? current->grade : Sjis())),
      m_grade(desktop::TextLabel({}, desktop::TextRole::Heading)),
      m_decide(AddButton("決めた", "common/ok", [this] { Decide(); })),
      m_yes(AddButton("はい", "common/yes", [this] { Decide(); })) {
    AddButton("やめる", "common/cancel", [this] { reject(); });
    LayOutBody(current);
    if (current) {
        m_reading->SetValue(current->reading);
        m_name->SetValue(current->name);
    }
    m_reading->onEntered = [this] { ShowStep(kReading); };
    for (QListWidget* list : {m_subjectList, m_gradeList}) {
        connect(list, &QListWidget::itemDoubleClicked, this, &CNewDatabaseDlg::Decide);
    }
    ShowStep(kReading);
}

void CNewDatabaseDlg::LayOutBody(const std::optional<DatabaseNames>& current) {
    auto* box = new QGroupBox(current ? windowTitle() : "新しいデータベースを作る");
    auto* grid = new QGridLayout(box);
    for (int step = kReading; step < kQuestion; ++step) {
        m_prompts[step] = new QLabel;
        grid->addWidget(m_prompts[step], step, 0);
    }
    grid->addWidget(m_reading, kReading, 1);
    grid->addWidget(m_name, kName, 1);
    grid->addWidget(m_subject, kSubject, 1);
    grid->addWidget(m_grade, kGrade, 1);
    // Each list reaches from its own row to the bottom.
    grid->addWidget(m_subjectList, kSubject, 1, 3, 1);
    grid->addWidget(m_gradeList, kGrade, 1, 2, 1);
    grid->addWidget(desktop::PictureLabel(current ? "common/pencil" : "databases/new_database", {96, 96}), 0, 2, 5, 1,
                    Qt::AlignTop);
    grid->setColumnMinimumWidth(0, kPromptWidth);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(kQuestion, 1);

    if (current) {
        Body().addLayout(CurrentValues(*current));
    }
    Body().addWidget(box, 1);
}

std::optional<DatabaseNames> CNewDatabaseDlg::Ask() {
    if (m_subjects.empty()) {
        ShowNoSubjects(parentWidget());
        return std::nullopt;
    }
    return exec() == Accepted ? std::optional(Entered()) : std::nullopt;
}

DatabaseNames CNewDatabaseDlg::Entered() const {
    const auto chosen = [](const std::vector<Sjis>& choices, const QListWidget* list) {
        return list->currentRow() < 0 ? Sjis() : TrimBlanks(choices.at(list->currentRow()));
    };
    return {TrimmedValue(*m_reading), TrimmedValue(*m_name), chosen(m_subjects, m_subjectList),
            chosen(m_grades, m_gradeList)};
}

void CNewDatabaseDlg::Decide() {
    // The fields of earlier steps can still be edited, so every step checks them again.
    if (!m_reading->Check(m_state)) {
        ShowStep(kReading);
    } else if (m_step >= kName && TrimmedValue(*m_name).empty()) {
        ShowStep(kName);
    } else if (m_step == kQuestion) {
        accept();
    } else {
        ShowStep(static_cast<Step>(m_step + 1));
    }
}

void CNewDatabaseDlg::ShowStep(Step step) {
    m_step = step;
    for (int row = kReading; row < kQuestion; ++row) {
        m_prompts[row]->setText(row < step ? kPrompts[row].answered : kPrompts[row].asking);
        m_prompts[row]->setVisible(row <= step);
    }
    const DatabaseNames names = Entered();
    m_name->setVisible(step >= kName);
    m_subjectList->setVisible(step == kSubject);
    m_subject->setText(ToQt(names.subject));
    m_subject->setVisible(step > kSubject);
    m_gradeList->setVisible(step == kGrade);
    m_grade->setText(ToQt(names.grade));
    m_grade->setVisible(step > kGrade);
    m_decide->setVisible(step != kQuestion);
    m_yes->setVisible(step == kQuestion);
    (step == kQuestion ? m_yes : m_decide)->setDefault(true);
    SetGuide(GuideText());
    QWidget* const focused[] = {m_reading, m_name, m_subjectList, m_gradeList, m_yes};
    focused[step]->setFocus();
}

Sjis CNewDatabaseDlg::GuideText() const {
    switch (m_step) {
    case kReading: return "読みがなは英字・数字ひらがなで書いて、「決めた」をおそう。";
    case kName: return "データベース名を書いて、「決めた」をおそう";
    case kSubject: return m_state.Word("科目をえらんで「決めた」をおそう。", "科目を選んで「決めた」をおそう。");
    case kGrade: return m_state.Word("学年をえらんで「決めた」をおそう", "学年を選んで「決めた」をおそう");
    case kQuestion: break;
    }
    return m_renames ? Sjis("これでデータベースを変えていい？") : Sjis("これでデータベースを作っていい？");
}

}  // namespace kuralim::client
