#include "client/shell/menu/class_display_dialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

#include "base/format.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr int kLastGrade = 9;
constexpr int kSpacing = 16;
constexpr char kExplanation[] =
    "すべての電子掲示板やデータベースを表示したい\nときは、「全校」を選んで下さい。\n"
    "生徒たちが見るのと同じ画面を表示したいときは、\n該当する「学年」や「学年・組」を選んで下さい。";

/// The classes but the teachers' own, then the grades as class 0, then the whole school as grade 0.
std::vector<SchoolClass> FetchChoices(ClientState& state) {
    std::vector<SchoolClass> choices = FetchClasses(state.link);
    std::erase_if(choices, [&](const SchoolClass& choice) { return state.session.classId.StartsWith(choice.key); });
    for (int grade = 1; grade <= kLastGrade; ++grade) {
        choices.push_back({Format("%d00", grade), ToWideDigits(grade) + "年"});
    }
    choices.push_back({"000", "全校"});
    return choices;
}

}  // namespace

CClassDisplayDlg::CClassDisplayDlg(QWidget* parent, ClientState& state)
    : QDialog(parent), m_state(state), m_choices(FetchChoices(state)), m_list(new QComboBox) {
    setWindowTitle("学年・組による表示の設定");
    m_list->setAccessibleName("学年・組");
    m_list->setAccessibleDescription("学年・組");
    for (const SchoolClass& choice : m_choices) {
        m_list->addItem(ToQt(choice.name.Left(kListedClassNameBytes)));
        if (choice.key == state.session.displayClass) {
            m_list->setCurrentIndex(m_list->count() - 1);
        }
    }

    auto* row = new QHBoxLayout;
    row->addWidget(desktop::PictureLabel("common/group", {56, 56}));
    row->addWidget(desktop::TextLabel(kExplanation, desktop::TextRole::Guide));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    layout->setSpacing(kSpacing);
    layout->addLayout(row);
    layout->addWidget(m_list);
    desktop::AddDialogButtons(*this, *layout, "設定");
}

void CClassDisplayDlg::accept() {
    const SchoolClass& choice = m_choices.at(m_list->currentIndex());
    m_state.link.NetCommand(
        CommandLine(CommandCode::SetClass, choice.Number() != 0 ? choice.key : Sjis::Number(choice.Grade())));
    m_state.session.displayClass = choice.key;
    QDialog::accept();
}

}  // namespace kuralim::client
