#include "client/shell/boxes/field_checks.h"

#include "client/shell/boxes/message_boxes.h"
#include "client/shell/state/client_state.h"
#include "desktop/entry_field.h"
#include "formats/japanese_text.h"

namespace kuralim::client {

bool RefuseField(QWidget& control, const Sjis& caption, const Sjis& text) {
    CHintDlg(control.window(), caption, text).Run();
    control.setFocus();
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
