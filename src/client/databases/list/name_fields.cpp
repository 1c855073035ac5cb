#include "client/databases/list/name_fields.h"

#include <QFocusEvent>

#include "client/shell/boxes/field_checks.h"
#include "client/shell/state/client_state.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxReadingBytes = 18;

}  // namespace

Sjis TrimmedValue(const desktop::EntryField& field) {
    return RemoveBlanks(field.Value()).empty() ? Sjis() : TrimBlanks(field.Value());
}

ReadingField::ReadingField() : EntryField("読みがな", kMaxReadingBytes) {}

bool ReadingField::Check(const ClientState& state) {
    if (TrimmedValue(*this).empty()) {
        setFocus();
        return false;
    }
    if (CheckReading(Value()) == Reading::Invalid) {
        return RefuseField(*this, state.ConfirmCaption(),
                           state.Word("\n　　　よみがなは英字・数字\n　　　ひらがなで書いてね。",
                                      "\n　　　読みがなは英字・数字\n　　　ひらがなで書いてね。"));
    }
    ConvertKatakanaReading(*this, state);
    return true;
}

void ReadingField::focusInEvent(QFocusEvent* event) {
    EntryField::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        onEntered();
    }
}

}  // namespace kuralim::client
