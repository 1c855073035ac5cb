#include "client/databases/adding/add_info_screen.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "base/format.h"
#include "client/databases/adding/entry_summary.h"
#include "client/databases/entry_rows.h"
#include "client/databases/word_pickers.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/lists/note_picker.h"
#include "desktop/application.h"
#include "formats/note/reader.h"

namespace kuralim::client {
namespace {

constexpr QSize kDecorationSize{160, 160};
constexpr QSize kFamilyPictureSize{128, 128};

}  // namespace

CAddInfoDlg::CAddInfoDlg(QWidget* parent, ClientState& state, OpenDatabase& database)
    : Screen(parent, state, Format("データベース名：%s", database.Info().name), "databases/add_entry"),
      m_database(database),
      m_summary(new EntrySummary),
      m_notes(new NotePicker(state)),
      m_kinds(new KindPicker("情報の種類")),
      m_keywords(new KeywordPicker("キーワード", {}, Qt::Horizontal)),
      m_parents(new RowList("親情報")),
      m_family(NewFamilyChoice()),
      m_decoration(new QLabel),
      m_underAuthor(new QCheckBox("ノートの作成者の名前で情報を加える。")),
      m_next(AddBottomButton(
          "次へ", "common/key",
          [this] { ShowStep(m_situation == Situation::HandedOver ? Step::Confirm : Step::ParentOrChild); })),
      m_yes(AddBottomButton("はい", "common/yes", [this] { Upload(); })),
      m_no(AddBottomButton("やめる", "common/cancel", [this] { reject(); })) {
    const desktop::WaitCursor wait;
    LayOutBody();
    m_notes->onDecide = m_kinds->onDecide = m_keywords->List().onDecide = m_parents->onDecide = [this] { Decide(); };
    Frame().onSizeSwitched = [this] {
        if (m_step == Step::Note) {
            SetGuide("どのノートをデータベースに加える？\n(ノートをえらんで｢決めた｣をおそう)",
                     "どのノートをデータベースに加える？\n(ノートを選んで｢決めた｣をおそう)");
        }
        UpdateSummary();
    };
    m_underAuthor->setChecked(state.filesUnderNoteAuthor);
    connect(m_underAuthor, &QCheckBox::toggled, this, [this](bool checked) { m_state.filesUnderNoteAuthor = checked; });

    m_notes->ListNotes();
    m_kinds->LoadCategories(state.link);
    m_keywords->LoadKeywords(WordList::Keywords(state.link));
    ShowStep(Step::Note);
}

void CAddInfoDlg::HandOver(const Path& note, int parent) {
    m_situation = Situation::HandedOver;
    m_request.note = note;
    m_request.parent = parent;
    const auto header = ReadNoteHeader(note);
    m_title = header ? header->Title() : Sjis();
    ShowStep(Step::Kind);
}

CTagRecord CAddInfoDlg::MapRecord() const {
    return {{"TITL", m_title}, {"FRMN", m_state.session.userName}};
}

QWidget* CAddInfoDlg::NewFamilyChoice() {
    auto* choice = new QWidget;
    auto* row = new QHBoxLayout(choice);
    const auto add = [&](const QString& text, const QString& picture, void (CAddInfoDlg::*action)()) {
        auto* button = new desktop::PictureButton(text, picture, desktop::PictureButton::Layout::Above);
        button->setIconSize(kFamilyPictureSize);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button, 0, Qt::AlignVCenter);
        row->addStretch();
        return button;
    };
    row->addStretch();
    choice->setFocusProxy(add("親情報", "databases/as_parent", &CAddInfoDlg::MakeParent));
    add("子情報", "databases/as_child", &CAddInfoDlg::MakeChild);
    return choice;
}

void CAddInfoDlg::LayOutBody() {
    SetSection("情報を加える");
    EndButton().setText("やめる");
    EndButton().setAccessibleName(EndButton().text());
    EndButton().SetPicture("common/cancel");
    m_decoration->setAlignment(Qt::AlignCenter);
    m_parents->SetColumns(EntryColumns(m_database.Info().showNames));
    m_parents->SetSorting(
        KeyOfEachRow([](const Row& row, int column) { return EntrySortKey(row.record, column, row.Cell(column)); }),
        {});

    auto* steps = new QHBoxLayout;
    for (QWidget* part :
         std::initializer_list<QWidget*>{m_notes, m_kinds, m_keywords, m_family, m_parents, m_decoration}) {
        steps->addWidget(part, 1);
    }
    Body().addWidget(m_summary);
    Body().addLayout(steps, 1);
    Body().addWidget(m_underAuthor, 0, Qt::AlignHCenter);
}

void CAddInfoDlg::LoadParents() {
    const desktop::WaitCursor wait;
    std::vector<Row> rows;
    for (const CTagRecord& entry : m_database.AllParents().value_or(Entries())) {
        if (!IsDeleted(entry)) {
            rows.push_back(EntryRow(entry, m_database.Info().showNames));
        }
    }
    m_parents->SetRows(std::move(rows));
}

void CAddInfoDlg::Decide() {
    if (m_step == Step::Note) {
        ChooseNote();
    } else if (m_step == Step::Kind) {
        m_request.category = m_kinds->Selected();
        ShowStep(Step::Keywords);
    } else if (m_step == Step::Keywords) {
        m_keywords->ToggleKeyword();
        m_request.keywords = m_keywords->Slots();
        UpdateSummary();
    } else if (const auto parent = m_parents->Current(); parent && m_step == Step::ChooseParent) {
        m_request.parent = NumberOf(parent->record).major;
        // With the others still listed, the selection could be moved away from the parent that was taken.
        m_parents->SetRows({*parent});
        ShowStep(Step::ConfirmParent);
    }
}

void CAddInfoDlg::ChooseNote() {
    if (const auto note = m_notes->Choose()) {
        m_request.note = note->path;
        m_title = note->title;
        ShowStep(Step::Kind);
    }
}

void CAddInfoDlg::MakeParent() {
    m_isParent = true;
    m_situation == Situation::Map ? done(kPlaceParent) : ShowStep(Step::Confirm);
}

void CAddInfoDlg::MakeChild() {
    LoadParents();
    if (m_database.Totals().parents == 0) {
        CMessageDlg(this, "ヒント", "\n親情報がありません。\nですので、この情報を子情報として加えることができません。")
            .Run();
        return;
    }
    m_situation == Situation::Map ? done(kChooseParent) : ShowStep(Step::ChooseParent);
}

void CAddInfoDlg::Upload() {
    m_request.underNoteAuthor = OffersAuthorChoice() && m_underAuthor->isChecked();
    done(CUploadProgressDlg(this, m_state).UploadRecord(m_request) ? Accepted : Rejected);
}

bool CAddInfoDlg::OffersAuthorChoice() const {
    return m_state.session.isTeacher && m_situation != Situation::HandedOver;
}

void CAddInfoDlg::ShowStep(Step step) {
    m_step = step;
    const bool confirms = step == Step::Confirm || step == Step::ConfirmParent;
    const std::pair<QWidget*, bool> parts[] = {
        {m_notes, step == Step::Note},
        {m_kinds, step == Step::Kind},
        {m_keywords, step == Step::Keywords},
        {m_family, step == Step::ParentOrChild},
        {m_parents, step == Step::ChooseParent || step == Step::ConfirmParent},
        {m_yes, confirms},
    };
    for (const auto& [part, shown] : parts) {
        part->setVisible(shown);
        if (shown) {
            part->setFocus();
        }
    }
    m_next->setVisible(step == Step::Keywords);
    m_no->setVisible(confirms);
    m_underAuthor->setVisible(confirms && OffersAuthorChoice());
    EndButton().setVisible(!confirms);
    DecideButton().setVisible(!confirms && step != Step::ParentOrChild);

    m_decoration->setVisible(step == Step::Kind || step == Step::Keywords || step == Step::Confirm);
    const char* picture = step == Step::Kind       ? "databases/kinds"
                          : step == Step::Keywords ? "databases/keywords"
                                                   : "databases/add_entry";
    m_decoration->setPixmap(desktop::PicturePixmap(picture, kDecorationSize));
    ShowGuide();
    UpdateSummary();
}

void CAddInfoDlg::ShowGuide() {
    switch (m_step) {
    case Step::Note:
        return SetGuide("どのノートをデータベースに加える？\n(えらんで｢決めた｣をおそう)",
                        "どのノートをデータベースに加える？\n(選んで｢決めた｣をおそう)");
    case Step::Kind:
        return SetGuide("情報の種類はどれ？\n(えらんで｢決めた｣をおそう)",
                        "情報の種類はどれ？\n(選んで｢決めた｣をおそう)");
    case Step::Keywords:
        return SetGuide("どれをキーワードにする？\n３つまでつけられるよ\n(えらんで｢決めた｣をおそう)",
                        "どれをキーワードにする？\n３つまで付けられるよ\n(選んで｢決めた｣をおそう)");
    case Step::ParentOrChild: return SetGuide("どっちの情報？");
    case Step::ChooseParent:
        return SetGuide("どれの子情報？\n(えらんで｢決めた｣をおそう)", "どれの子情報？\n(選んで｢決めた｣をおそう)");
    case Step::Confirm:
    case Step::ConfirmParent: return SetGuide("この情報をデータベースに加えます。いいよね？");
    }
}

void CAddInfoDlg::UpdateSummary() {
    m_summary->Show(m_request, m_title, m_isParent, Frame().Mode());
}

}  // namespace kuralim::client
