#include "roster/ui/boxes.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "desktop/window_link.h"
#include "desktop/window_names.h"
#include "pictures/qt_text.h"

namespace kuralim::roster {
namespace {

using desktop::kBoxCancel;
using desktop::kBoxOk;
using desktop::MascotBox;

constexpr QSize kListSize(400, 220);
/// The lists line their columns up with blanks.
constexpr char kFixedPitch[] = "font-family: 'Ume Gothic'";

}  // namespace

void ShowNotice(QWidget* parent, const QString& text, const QString& caption) {
    MascotBox box(parent, caption, text);
    box.SetPicture("mascot/alert");
    box.AddButton("はい", kBoxOk);
    box.Run();
}

void ShowCannotRead(QWidget* parent) {
    ShowNotice(parent, "読み込みファイルがオープンできません。");
}

bool ReportWrite(QWidget* parent, Status written) {
    if (!written) {
        ShowNotice(parent, "書き込みファイルがオープンできません。");
    } else if (const auto launcher = desktop::FindWindowByClass(desktop::kLauncherWindowClass)) {
        launcher->Post(desktop::kCommandSettingsChanged);
    }
    return written.Ok();
}

bool AskWithCare(QWidget* parent, const QString& text) {
    MascotBox box(parent, "確認", text);
    box.SetPicture("mascot/alert");
    box.AddButton("はい", kBoxOk);
    box.SetDefaultButton(box.AddButton("いいえ", kBoxCancel));
    return box.Run() == kBoxOk;
}

Answer AskYesNoCancel(QWidget* parent, const QString& text) {
    constexpr int kBoxNo = kBoxCancel + 1;
    MascotBox box(parent, "確認", text);
    box.SetPicture("mascot/ask");
    box.AddButton("はい", kBoxOk);
    box.AddButton("いいえ", kBoxNo);
    box.AddButton("キャンセル", kBoxCancel);
    const int result = box.Run();
    return result == kBoxOk ? Answer::Yes : result == kBoxNo ? Answer::No : Answer::Cancel;
}

bool AskWithPreview(QWidget* parent, const QString& text, const std::vector<Sjis>& lines) {
    auto* preview = new QPlainTextEdit(ToQt(Join(lines, "\n")));
    preview->setAccessibleName("内容");
    preview->setReadOnly(true);
    preview->setStyleSheet(kFixedPitch);
    preview->setMinimumSize(kListSize);
    MascotBox box(parent, "確認", text);
    box.SetPicture("mascot/ask");
    box.AddWidget(preview);
    box.AddButton("はい", kBoxOk);
    box.AddButton("いいえ", kBoxCancel);
    return box.Run() == kBoxOk;
}

ChoiceBox::ChoiceBox(QWidget* parent, const QString& caption, const QString& text, const std::vector<Sjis>& choices,
                     const QString& otherButton)
    : MascotBox(parent, caption, text), m_list(new QListWidget) {
    m_list->setAccessibleName("一覧");
    m_list->setStyleSheet(kFixedPitch);
    m_list->setMinimumSize(kListSize);
    for (const Sjis& choice : choices) {
        m_list->addItem(ToQt(choice));
    }
    m_list->setCurrentRow(0);
    SetPicture("mascot/ask");
    AddWidget(m_list);
    AddButton("決めた", kBoxOk);
    if (!otherButton.isEmpty()) {
        AddButton(otherButton, kBoxCancel);
    }
    m_list->setFocus();
}

std::optional<std::size_t> ChoiceBox::Choose() {
    return Run() == kBoxOk && m_list->currentRow() >= 0 ? std::optional<std::size_t>(m_list->currentRow())
                                                        : std::nullopt;
}

}  // namespace kuralim::roster
