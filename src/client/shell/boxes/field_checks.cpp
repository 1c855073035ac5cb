#include "client/shell/boxes/field_checks.h"

#include <QFocusEvent>

#include "client/shell/boxes/message_boxes.h"
#include "client/shell/state/client_state.h"
#include "desktop/entry_field.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

class CaretKeeper : public QObject {
public:
    explicit CaretKeeper(QLineEdit& field) : QObject(&field), m_field(field) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) {
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
            return false;
        }
        m_field.end(false);
        // The field selects its text only for a focus that came by the Tab key.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        return m_field.event(&plain);
    }

private:
    QLineEdit& m_field;
};

}  // namespace

void PutCaretAtEndOnFocus(desktop::EntryField& field) {
    field.installEventFilter(new CaretKeeper(field));
}

void FocusAfterBox(QWidget& control) {
    control.activateWindow();
    control.setFocus();
}

bool RefuseField(QWidget& control, const Sjis& caption, const Sjis& text) {
    CHintDlg(control.window(), caption, text).Run();
    FocusAfterBox(control);
    return false;
}

bool RequireText(desktop::EntryField& field, const Sjis& hint) {
    return !field.Value().empty() || RefuseField(field, "ヒント", hint);
}

bool RequireReading(desktop::EntryField& field, const ClientState& state) {
    if (CheckReading(field.Value()) == Reading::Invalid) {
        return RefuseField(
            field, state.ConfirmCaption(),
            state.Word("\nよみがなは英字・数字・ひらがなで書いてね。", "\n読みがなは英字・数字・ひらがなで書いてね。"));
    }
    return !ConvertKatakanaReading(field, state);
}

bool ConvertKatakanaReading(desktop::EntryField& field, const ClientState& state) {
    if (CheckReading(field.Value()) != Reading::HasKatakana) {
        return false;
    }
    field.SetValue(KatakanaToHiragana(field.Value()));
    RefuseField(field, state.ConfirmCaption(),
                "\n読みがなとしてカタカナは使えませんので\nカタカナをひらがなに変えておきました。");
    return true;
}

}  // namespace kuralim::client
