#include "base/format.h"
#include "client/boards/addresses/address_book_screen.h"
#include "client/boards/addresses/entry_dialog.h"
#include "client/boards/addresses/recommend_dialog.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/lists/row_list.h"

namespace kuralim::client {
namespace {

Sjis PlaceAndName(const AddressEntry& entry) {
    return Format("%s %s %s", RegionOf(entry), entry.Get("CITY"), entry.Get("NAME"));
}

}  // namespace

void CAddressBookDlg::Say(const Sjis& text) {
    CMessageDlg(this, m_state.ConfirmCaption(), text).Run();
}

void CAddressBookDlg::AddEntry() {
    const auto entry = CAddressEntryDlg(this, m_state, m_book, EntryEditMode::Add, {}).Ask();
    if (!entry) {
        return;
    }
    const bool added = EditEntry(m_state.link, AddCommand(m_book, *entry));
    ReloadList();
    for (int position = 0; position < m_list->Count(); ++position) {
        const AddressEntry listed = m_list->At(position).record;
        if (listed.Get("NAME") == entry->Get("NAME") && listed.Get("MAIL") == entry->Get("MAIL")) {
            m_list->Select(position);
            break;
        }
    }
    if (added) {
        Say(Format("\n送り先に｢%s｣を加えました。", entry->Get("NAME")));
    }
    m_list->setFocus();
}

void CAddressBookDlg::ChangeEntry(const Row& row) {
    if (m_book == AddressBookKind::Everyone && !m_state.session.isTeacher) {
        if (IsOwnSchool(row.record, m_state.session)) {
            CMessageDlg(
                this, "ヒント",
                "\n自分たちの学校の情報は、先生にしか書きかえることができません。\n先生にたのんで書きかえてもらおう。")
                .Run();
            return;
        }
        if (!MayEdit(row.record, m_state.session)) {
            Say(Format("\n送り先｢%s｣の情報は、\n加えた人と先生しか書きかえることができないことになっています。",
                       PlaceAndName(row.record)));
            return;
        }
    }
    const auto entry = CAddressEntryDlg(this, m_state, m_book, EntryEditMode::Change, row.record).Ask();
    if (!entry) {
        return;
    }
    const bool changed = EditEntry(m_state.link, ChangeCommand(m_book, *entry));
    ReloadList();
    if (changed) {
        Say(Format("\n送り先｢%s｣の内容を書きかえました。", row.record.Get("NAME")));
    }
}

void CAddressBookDlg::DeleteEntry(const Row& row) {
    if (m_book == AddressBookKind::Everyone) {
        if (IsOwnSchool(row.record, m_state.session)) {
            Say("\n自分たちの学校は消すことができません。");
            return;
        }
        if (!MayEdit(row.record, m_state.session)) {
            Say(Format("\n送り先｢%s｣の情報は、\n加えた人と先生しか消せないことになっています。",
                       PlaceAndName(row.record)));
            return;
        }
    }
    const Sjis question =
        Format("%s\n%s\nを消してしまいます。いいよね？", PlaceAndName(row.record), row.record.Get("MAIL"));
    if (CAskDlg(this, m_state.ConfirmCaption(), question).Ask()) {
        const int position = m_list->CurrentPosition();
        EditEntry(m_state.link, DeleteCommand(m_book, row.record));
        ReloadList();
        m_list->Select(position - 1);
    }
}

void CAddressBookDlg::Recommend(const Row& row) {
    // A box just cleared shows the old state while the dialog is open; one just set stays set until the answer.
    const bool justSet = row.checked.value_or(false);
    const auto showChecked = [&](bool checked) {
        m_list->Change(row.id, [&](Row& shown) { shown.checked = checked; });
    };
    showChecked(true);
    const auto comment = CRecommendDlg(this, m_state, row.record).Ask();
    if (!comment) {
        showChecked(!justSet);
        return;
    }
    EditEntry(m_state.link, CommentCommand(row.record, *comment));
    ReloadList();
}

}  // namespace kuralim::client
