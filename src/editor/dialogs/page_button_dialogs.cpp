#include "editor/dialogs/page_button_dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <algorithm>

#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "editor/dialogs/page_step_field.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

constexpr int kSecondsDigits = 3;
constexpr int kSecondsWidth = 56;

}  // namespace

CNextPageButtonDlg::CNextPageButtonDlg(const Messages& messages, const NextPageSettings& settings, int currentPage,
                                       int pageCount)
    : QDialog(messages.Parent()),
      m_messages(messages),
      m_turnsAfterMusic(settings.turnsAfterMusic),
      m_followingPage(currentPage + 2),
      m_pageCount(pageCount),
      m_automatic(new QCheckBox),
      m_jumpFields(new QWidget),
      m_seconds(new desktop::EntryField("秒")),
      m_target(new PageStepField(pageCount)),
      m_hide(new QCheckBox("［次ページボタン］をかくす。")) {
    setWindowTitle("次ページボタン");
    m_automatic->setAccessibleName("自動でジャンプ");
    m_seconds->setMaxLength(kSecondsDigits);
    m_seconds->setFixedWidth(kSecondsWidth);
    m_seconds->setAlignment(Qt::AlignCenter);
    m_seconds->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* fields = new QHBoxLayout(m_jumpFields);
    fields->setContentsMargins({});
    fields->addWidget(m_seconds);
    fields->addWidget(new QLabel("秒後に自動で"));
    fields->addWidget(m_target);
    fields->addWidget(new QLabel("ページへジャンプ"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_automatic);
    row->addWidget(m_jumpFields);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row);
    layout->addWidget(m_hide);
    desktop::AddDialogButtons(*this, *layout, "決めた");

    m_automatic->setChecked(settings.seconds > 0);
    m_jumpFields->setEnabled(settings.seconds > 0);
    m_seconds->setText(QString::number(std::max(settings.seconds, 0)));
    m_target->SetNumber(settings.targetPage != 0 ? settings.targetPage : m_followingPage);
    m_hide->setChecked(settings.hidden);
    connect(m_automatic, &QCheckBox::clicked, this, &CNextPageButtonDlg::OnAutomaticJump);
}

void CNextPageButtonDlg::OnAutomaticJump(bool on) {
    if (on && m_turnsAfterMusic) {
        on = m_messages.Ask(MessageId::GiveUpTurnAfterMusic);
        m_turnsAfterMusic = !on;
        m_automatic->setChecked(on);
    }
    m_jumpFields->setEnabled(on);
    if (on) {
        m_seconds->setFocus();
        m_seconds->selectAll();
    }
}

std::optional<NextPageSettings> CNextPageButtonDlg::Run() {
    if (exec() != Accepted) {
        return std::nullopt;
    }
    NextPageSettings settings{.hidden = m_hide->isChecked(), .turnsAfterMusic = m_turnsAfterMusic};
    if (m_automatic->isChecked()) {
        const int target = std::clamp(m_target->Number(), 1, m_pageCount);
        settings.seconds = std::max(NormalizeNumberInput(ToSjis(m_seconds->text()), false).ToInt(), 0);
        settings.targetPage = target == m_followingPage ? 0 : target;
    }
    return settings;
}

CPrevPageButtonDlg::CPrevPageButtonDlg(QWidget* parent, bool hidden)
    : QDialog(parent), m_hide(new QCheckBox("［前ページボタン］をかくす。")) {
    setWindowTitle("前ページボタン");
    m_hide->setChecked(hidden);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_hide);
    desktop::AddDialogButtons(*this, *layout, "決めた");
}

std::optional<bool> CPrevPageButtonDlg::Run() {
    return exec() == Accepted ? std::optional(m_hide->isChecked()) : std::nullopt;
}

}  // namespace kuralim::editor
