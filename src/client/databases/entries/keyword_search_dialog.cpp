#include "client/databases/entries/keyword_search_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "client/databases/word_pickers.h"
#include "client/shell/state/client_state.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {

CKeywordSearchDlg::CKeywordSearchDlg(QWidget* parent, ClientState& state, KeywordSlots& chosen)
    : QDialog(parent), m_chosen(chosen), m_picker(new KeywordPicker("キーワードリスト", "キーワード", Qt::Horizontal)) {
    setWindowTitle("キーワードでさがす");
    m_picker->ShowUses();
    m_picker->LoadKeywords(WordList::KeywordsInUse(state.link));
    m_picker->SetSlots(chosen);

    const Sjis guide = state.Word("どのキーワードでさがす？\nリストから３つまでえらべるよ。",
                                  "どのキーワードでさがす？\nリストから３つまで選べるよ。");
    auto* top = new QHBoxLayout;
    top->addWidget(desktop::PictureLabel("mascot/ask", {64, 64}));
    top->addWidget(desktop::TextLabel(ToQt(guide), desktop::TextRole::Guide), 1);
    top->addWidget(desktop::PictureLabel("databases/keywords", {64, 64}));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_picker, 1);
    const desktop::DialogButtons buttons = desktop::AddDialogButtons(*this, *layout, "さがす");
    buttons.ok->SetPicture("common/search");
    auto* toggle = new desktop::PictureButton("決めた", "common/ok");
    connect(toggle, &QPushButton::clicked, m_picker, &KeywordPicker::ToggleKeyword);
    buttons.row->insertWidget(0, toggle);
    toggle->setDefault(true);
    m_picker->setFocus();
    resize(560, 420);
}

void CKeywordSearchDlg::done(int result) {
    m_chosen = m_picker->Slots();
    QDialog::done(result);
}

}  // namespace kuralim::client
