#include "client/boards/addresses/recommend_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "base/format.h"
#include "client/shell/boxes/field_checks.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxCommentBytes = 40;

}  // namespace

CRecommendDlg::CRecommendDlg(QWidget* parent, const ClientState& state, const AddressEntry& entry)
    : QDialog(parent),
      m_state(state),
      m_explanation(new QLabel),
      m_comment(new desktop::EntryField("おすすめの一言", kMaxCommentBytes)),
      m_question(NewQuestion()),
      m_form(NewForm()) {
    const Sjis address =
        Format("%s %s %s\n%s", entry.Get("PREF"), entry.Get("CITY"), entry.Get("NAME"), entry.Get("MAIL"));
    auto* top = new QHBoxLayout;
    top->addWidget(desktop::PictureLabel("common/star", {56, 56}));
    top->addWidget(desktop::TextLabel(ToQt(address), desktop::TextRole::Guide), 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(m_explanation);
    layout->addWidget(m_question);
    layout->addWidget(m_form);

    m_comment->SetValue(entry.Get("CM1N"));
    if (entry.Get("CM1N").empty()) {
        ShowForm("｢おすすめ｣に加えよう", "この｢送り先｣を｢おすすめ｣に加えます。");
    } else {
        setWindowTitle(ToQt(state.ConfirmCaption()));
        m_explanation->setText("この｢送り先｣は｢おすすめ｣にはいっています。どうする？");
        m_form->hide();
    }
}

QWidget* CRecommendDlg::NewQuestion() {
    auto* question = new QWidget;
    auto* row = new QHBoxLayout(question);
    row->setContentsMargins({});
    const auto addButton = [&](const QString& text, const QString& picture, auto action) {
        auto* button = new desktop::PictureButton(text, picture);
        connect(button, &QPushButton::clicked, this, action);
        button->setAutoDefault(true);
        row->addWidget(button);
    };
    addButton("おすすめの一言を書きかえる", "common/pencil",
              [this] { ShowForm("｢おすすめ｣を書きかえよう", "この｢送り先｣の｢おすすめ｣を書きかえます。"); });
    addButton("おすすめからはずす", "common/remove", [this] {
        m_comment->clear();
        QDialog::accept();
    });
    addButton("やめる", "common/cancel", [this] { reject(); });
    return question;
}

QWidget* CRecommendDlg::NewForm() {
    // The default button must belong to the dialog from the start.
    auto* form = new QWidget(this);
    m_comment->setMinimumWidth(340);
    PutCaretAtEndOnFocus(*m_comment);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(m_comment->accessibleName()));
    row->addWidget(m_comment, 1);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins({});
    layout->addLayout(row);
    desktop::AddDialogButtons(*this, *layout, "決めた");
    return form;
}

void CRecommendDlg::ShowForm(const QString& caption, const QString& explanation) {
    setWindowTitle(caption);
    m_explanation->setText(explanation);
    m_question->hide();
    m_form->show();
    m_comment->setFocus();
}

void CRecommendDlg::accept() {
    if (m_comment->Value().empty()) {
        RefuseField(*m_comment, m_state.Word("確認（かくにん）", "確認"),
                    "おすすめの一言をいれてください。\nそれがないと、他の人は、なぜ、この送り先が\n"
                    "おすすめにはいっているのかわからないからです。");
        return;
    }
    QDialog::accept();
}

std::optional<Sjis> CRecommendDlg::Ask() {
    return exec() == Accepted ? std::optional(m_comment->Value()) : std::nullopt;
}

}  // namespace kuralim::client
