#include "roster/ui/main_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "base/format.h"
#include "base/profile.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "pictures/qt_text.h"
#include "roster/core/editing/name_replacement.h"
#include "roster/core/files/start_up.h"
#include "roster/ui/boxes.h"
#include "roster/ui/class_roster_dialog.h"

namespace kuralim::roster {
namespace {

constexpr char kReadOnlyWarning[] =
    "%sに書き込む権限がありません。\n"
    "このままでは、名簿を編集することが、出来ません。\n"
    "読み込み専用で開きます。\n"
    "書き込み権限のあるユーザーで、\n"
    "ログインし直して下さい。\n\n"
    "このメッセージが繰り返し出る場合は、管理者に相談してください。";

constexpr char kTeacherClassQuestion[] =
    "バージョン５では、「先生」の権限をもつ人たちの\n"
    "クラスを一つしか設定できません。\n"
    "現在の名簿では、以下のクラスが「先生」の権限を\n"
    "もつ人たちのクラスとして設定されています。この\n"
    "どれを先生の権限をもつ人たちのクラスとして使い\n"
    "続けるか、選択して下さい。";

constexpr char kReplacementQuestion[] =
    "名簿の名前を置き換えします。\n"
    "以下のような、\n"
    "かな名と漢字名をカンマで区切ったファイル（CSV形式）を\n"
    "用意する必要があります。\n\n"
    "例\n"
    "\tあかい　いちろう , 赤井　一郎\n"
    "\tいけだ　じろう , 池田　二郎\n\n"
    "ファイルの用意は出来てますか？";

}  // namespace

CRosterMainDlg::CRosterMainDlg(School school, const Clock& clock)
    : m_workplace{std::move(school), clock},
      m_title(desktop::TextLabel({}, desktop::TextRole::Title)),
      m_grid(new QTableWidget(kGrades, kClassesPerGrade)) {
    using desktop::PictureButton;
    setWindowTitle("名簿管理");
    setWindowIcon(desktop::PictureIcon("roster/icon"));
    CreateGrid();

    auto* about = new PictureButton("KRROSTR のﾊﾞｰｼﾞｮﾝ情報", "common/info", PictureButton::Layout::PictureOnly);
    about->setAutoDefault(false);
    about->setShortcut(Qt::ALT | Qt::Key_A);
    connect(about, &QPushButton::clicked, this,
            [this] { desktop::ShowMessage(this, "KRROSTRのﾊﾞｰｼﾞｮﾝ情報", "KRROSTR Version 1.0"); });
    auto* top = new QHBoxLayout;
    top->addWidget(desktop::PictureLabel("roster/icon", {48, 48}));
    top->addWidget(m_title, 1);
    top->addWidget(about);

    QList<QWidget*> buttons;
    const auto addButton = [&](const QString& text, const QString& picture, void (CRosterMainDlg::*handler)()) {
        auto* button = new PictureButton(text, picture);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        buttons.append(button);
        return button;
    };
    addButton("作成・更新", "common/pencil", &CRosterMainDlg::OnEditClass);
    addButton("削除", "common/trash", &CRosterMainDlg::DeleteClass);
    addButton("名簿のかな/漢字置き換え", "common/text", &CRosterMainDlg::ReplaceNames);
    m_newYearButton = addButton("新年度の名簿の作成", "common/calendar", &CRosterMainDlg::StartNewSchoolYear);
    QWidget* finish = addButton("終了", "common/finish", &CRosterMainDlg::reject);
    buttons.removeLast();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    layout->addLayout(desktop::WrappingRow(*this, buttons, {finish}));
    // Wide enough for the ninth column, where the teachers usually are; a small screen scrolls to it.
    desktop::FitOnScreen(*this, {1010, 520});
}

void CRosterMainDlg::CreateGrid() {
    m_grid->setAccessibleName("クラスの一覧");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setTabKeyNavigation(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setWordWrap(false);
    m_grid->horizontalHeader()->setDefaultSectionSize(94);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionsClickable(false);
    for (const int classCode : ClassRange().Codes()) {
        auto* cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(classCode / 100 - 1, classCode % 100 - 1, cell);
    }
    for (int row = 0; row < kGrades; ++row) {
        m_grid->setVerticalHeaderItem(row, new QTableWidgetItem(QString("%1年").arg(row + 1)));
    }
    m_grid->setCurrentCell(0, 0);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &CRosterMainDlg::OnEditClass, Qt::QueuedConnection);
}

void CRosterMainDlg::OnInitDialog() {
    School& school = m_workplace.school;
    const LocalTime today = m_workplace.clock.LocalNow();
    const Status opened = OpenRoster(school, today, [this](const std::vector<Sjis>& classNames) {
        ChoiceBox box(this, "確認", kTeacherClassQuestion, classNames);
        box.SetEscapeResult(std::nullopt);
        return box.Choose().value_or(0);
    });
    if (!opened) {
        desktop::ShowMessage(this, "確認", ToQt(Format(kReadOnlyWarning, school.RosterFile())));
    }
    m_newYear = CheckNewYear(school, today);
    ShowClasses();
    show();
    m_grid->setFocus();
}

void CRosterMainDlg::FollowSchoolYear() {
    School& school = m_workplace.school;
    if (const int year = Profile(school.RosterFile()).GetInt("Date", "Nendo"); year > 0 && year != school.year) {
        school.year = year;
        m_newYear = {};
    }
}

void CRosterMainDlg::ShowClasses() {
    FollowSchoolYear();
    const School& school = m_workplace.school;
    const RosterFiles files = RosterFiles::Load(school).ValueOr({});
    for (const int classCode : ClassRange().Codes()) {
        QTableWidgetItem* cell = m_grid->item(classCode / 100 - 1, classCode % 100 - 1);
        const bool isTeachers = school.HasTeacherClass() && classCode == files.TeacherClass();
        const QString name = ToQt(files.NameOfClass(classCode));
        cell->setText(name);
        cell->setData(Qt::AccessibleTextRole, name.isEmpty() ? ToQt(DefaultClassName(classCode)) + "（未作成）" : name);
        cell->setBackground(isTeachers ? QBrush(desktop::colour::kGrey) : QBrush());
    }
    m_title->setText(QString("%1年度の名簿").arg(school.year));
    m_newYearButton->setEnabled(m_newYear.mayStart);
}

void CRosterMainDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return QDialog::keyPressEvent(event);
    }
    const int next =
        std::min(m_grid->currentRow() * kClassesPerGrade + m_grid->currentColumn() + 1, kGrades * kClassesPerGrade - 1);
    m_grid->setCurrentCell(next / kClassesPerGrade, next % kClassesPerGrade, QItemSelectionModel::ClearAndSelect);
}

ClassRange CRosterMainDlg::Selection() const {
    const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
    if (ranges.isEmpty()) {
        return ClassRange::Of((m_grid->currentRow() + 1) * 100 + m_grid->currentColumn() + 1);
    }
    const QTableWidgetSelectionRange& cells = ranges.first();
    return {cells.topRow() + 1, cells.bottomRow() + 1, cells.leftColumn() + 1, cells.rightColumn() + 1};
}

QString CRosterMainDlg::ClassNameAt(int classCode) const {
    return m_grid->item(classCode / 100 - 1, classCode % 100 - 1)->text();
}

std::optional<Sjis> CRosterMainDlg::AboutSelection(const Sjis& ofOne, const Sjis& ofSeveralGrades) const {
    const ClassRange range = Selection();
    const std::vector<int> codes = range.Codes();
    if (std::all_of(codes.begin(), codes.end(), [this](int code) { return ClassNameAt(code).isEmpty(); })) {
        return std::nullopt;
    }
    if (range.firstGrade != range.lastGrade) {
        return ofSeveralGrades;
    }
    return Format(ofOne, codes.size() == 1 ? ToSjis(ClassNameAt(codes.front())) : Format("%d年生", range.firstGrade));
}

void CRosterMainDlg::OnEditClass() {
    if (m_newYear.isOverdue) {
        if (desktop::AskQuestion(
                this, "確認",
                "年度が変わりましたが、新年度の名簿が作成されていません。「新年度の名簿の作成」を始めますか？",
                "始める", "前年度の名簿のままで使いつづける")) {
            return StartNewSchoolYear();
        }
        m_newYear.isOverdue = false;
    }
    const std::vector<int> codes = Selection().Codes();
    if (codes.size() != 1) {
        return ShowNotice(this, "\n複数のクラスが選ばれてます。\n\n１つのクラスを選択してください。");
    }
    const Result<RosterFiles> files = RosterFiles::Load(m_workplace.school);
    if (!files) {
        ShowClasses();
        return ShowCannotRead(this);
    }
    CClassRosterDlg(this, m_workplace, ClassRoster(m_workplace.school, *files, codes.front())).exec();
    ShowClasses();
}

void CRosterMainDlg::DeleteClass() {
    const std::optional<Sjis> question = AboutSelection(
        "「%s」の名簿を削除します。\n\n"
        "このクラスに登録されていた生徒は、\n"
        "クラリムを利用できなくなります。\n"
        "それでもいいですか？",
        "範囲指定されたクラスの名簿を削除します。\n\n"
        "これらクラスに登録されていた生徒は、\n"
        "クラリムを利用できなくなります。\n"
        "それでもいいですか？");
    if (question && AskWithCare(this, ToQt(*question))) {
        ReportWrite(this, DeleteClasses(m_workplace.school, Selection()));
        ShowClasses();
    }
}

void CRosterMainDlg::StartNewSchoolYear() {
    School& school = m_workplace.school;
    const int ending = school.year;
    if (!AskWithCare(this, ToQt(NewYearQuestion(school)))) {
        return;
    }
    const desktop::WaitCursor waiting;
    const NewYearResult result = TurnOverSchoolYear(school, m_workplace.clock.LocalNow());
    if (school.year != ending) {
        m_newYear = {};
    }
    ShowClasses();
    if (result == NewYearResult::CannotRead) {
        ShowCannotRead(this);
    } else {
        ReportWrite(this, result == NewYearResult::Done ? Status() : Status::Error(EIO));
    }
}

void CRosterMainDlg::ReplaceNames() {
    const std::optional<Sjis> question =
        AboutSelection("「%s」の名簿の名前を置き換えします。\nよろしいですか？",
                       "範囲指定されたクラスの名簿の名前を置き換えします。\nよろしいですか？");
    if (!question || !AskWithCare(this, kReplacementQuestion)) {
        return;
    }
    while (const std::optional<Sjis> text = m_workplace.OpenTextFile(this, m_replacementFile)) {
        const std::vector<NamePair> pairs = ReadNamePairs(*text);
        std::vector<Sjis> lines;
        lines.reserve(pairs.size());
        for (const NamePair& pair : pairs) {
            lines.push_back(pair.kana + "," + pair.kanji);
        }
        if (pairs.empty()) {
            desktop::ShowMessage(
                this, "確認",
                "ファイルに置き換えするデータがありません。\n正しい置き換え用のファイルを選択してください。");
        } else if (AskWithPreview(this, ToQt(*question), lines)) {
            const auto choose = [this](const Sjis& which, const std::vector<Sjis>& names) {
                return ChoiceBox(this, "確認", ToQt(which), names).Choose();
            };
            ReportWrite(this, ApplyNamePairs(m_workplace.school, Selection(), pairs, choose));
            return;
        }
    }
}

}  // namespace kuralim::roster
