#include "base/format.h"
#include "client/databases/adding/record_upload.h"
#include "client/databases/entry_rows.h"
#include "client/databases/maintenance/record_edit_screen.h"
#include "client/databases/word_pickers.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/lists/note_picker.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

Sjis TitleOf(const CTagRecord& entry) {
    return TrimBlanks(entry.Get("TITL"));
}

}  // namespace

void CRecordEditDlg::ShowEntry(const CTagRecord& entry) {
    m_list->Change(NumberOf(entry).NoteName(), [&](Row& row) { row = EntryRow(entry, m_database.Info().showNames); });
}

void CRecordEditDlg::ShowDone(const Sjis& hiragana, const Sjis& kanji) {
    CNoticeDlg(this, m_state.ConfirmCaption(), m_state.Word(hiragana, kanji)).Run();
}

/// After a change has failed. A teacher may lock the database while the screen is open, and unlock it again, so the
/// lock is told only as the server's answer to this try.
void CRecordEditDlg::ShowRefusal() {
    if (m_entries.RefusedForLock()) {
        CNoticeDlg(this, m_state.ConfirmCaption(), "このデータベースの情報を\n消す・変えることは禁止しています。",
                   kLongNotice)
            .Run();
    }
}

/// The selected entry, unless it is somebody else's or deleted; then the user is told so with one of the texts.
std::optional<CTagRecord> CRecordEditDlg::EntryToChange(const Sjis& notOwn, const Sjis& deletedCaption,
                                                        const Sjis& deleted) {
    const auto row = m_list->Current();
    if (!row) {
        return std::nullopt;
    }
    if (m_entries.IsSomebodyElses(row->record)) {
        CMessageDlg(this, "ヒント", notOwn).Run();
        return std::nullopt;
    }
    if (StateOf(row->record) != EntryState::Present) {
        CHintDlg(this, deletedCaption, deleted).Run();
        return std::nullopt;
    }
    return row->record;
}

void CRecordEditDlg::DeleteOrRestore() {
    auto row = m_list->Current();
    if (!row) {
        return;
    }
    CTagRecord& entry = row->record;
    if (m_entries.IsSomebodyElses(entry)) {
        CMessageDlg(this, "ヒント",
                    "\nこの情報は他の人が加えたものです。\nですので、消したり復活させることはできません。")
            .Run();
        return;
    }
    if (StateOf(entry) == EntryState::ParentDeleted) {
        CMessageDlg(this, m_state.ConfirmCaption(),
                    m_state.Word("\nこの情報の親情報が消えていますので、\n元にもどすことはできません。",
                                 "\nこの情報の親情報が消えていますので、\n元に戻すことはできません。"))
            .Run();
        return;
    }
    const EntryNumber number = NumberOf(entry);
    const bool deletes = !IsDeleted(entry);
    if (!CAskDlg(this, m_state.ConfirmCaption(), DeleteQuestion(entry)).Ask()) {
        return;
    }
    if (!m_entries.SetDeleted(number, deletes)) {
        ShowRefusal();
        return;
    }
    const Sjis flag = Sjis::Number(deletes ? 1 : 0);
    entry.Set("DELF", flag);
    ShowEntry(entry);
    for (int position = m_list->CurrentPosition() + 1; position < m_list->Count(); ++position) {
        CTagRecord child = m_list->At(position).record;
        if (NumberOf(child).Parent() != number) {
            break;
        }
        child.Set(kParentDeletedTag, flag);
        ShowEntry(child);
    }
}

Sjis CRecordEditDlg::DeleteQuestion(const CTagRecord& entry) {
    const Sjis title = TitleOf(entry);
    if (IsDeleted(entry)) {
        return Format("消す予定だった\n『%s』\nを元にもどして、使えるようにします。\nいいよね？", title);
    }
    const Sjis question = m_state.Word(Format("『%s』\nという情報をけします。\n本当になくなってもいいの？", title),
                                       Format("『%s』\nという情報を消します。\n本当になくなってもいいの？", title));
    return OwnEntries::HasChildren(entry) ? question + m_state.Word("\n子情報まできえるよ。", "\n子情報まで消えるよ。")
                                          : question;
}

void CRecordEditDlg::ChangeKind() {
    auto entry =
        EntryToChange(m_state.Word("\nこの情報は他の人が加えたものです。\nですので、種類をかえることはできません。",
                                   "\nこの情報は他の人が加えたものです。\nですので、種類を変えることはできません。"),
                      m_state.Word("確認（かくにん）", "確認"),
                      m_state.Word("\nこの情報は消えていますので、\n種類をかえることはできません。",
                                   "\nこの情報は消えていますので、\n種類を変えることはできません。"));
    const Sjis kind = m_kinds->Selected();
    if (!entry || kind.empty()) {
        return;
    }
    if (!m_entries.SetCategory(NumberOf(*entry), kind)) {
        ShowRefusal();
        return;
    }
    entry->Set("CAT1", kind);
    ShowEntry(*entry);
    ShowDone(Format("\n情報の種類を『%s』にかえました。", kind), Format("\n情報の種類を『%s』に変えました。", kind));
}

std::optional<CTagRecord> CRecordEditDlg::EntryForKeywords() {
    return EntryToChange(
        m_state.Word("\nこの情報は他の人が加えたものです。\nですので、キーワードをかえることはできません。",
                     "\nこの情報は他の人が加えたものです。\nですので、キーワードを変えることはできません。"),
        m_state.Word("確認（かくにん）", "確認"),
        m_state.Word("\nこの情報は消えていますので、\nキーワードをかえることはできません。",
                     "\nこの情報は消えていますので、\nキーワードを変えることはできません。"));
}

void CRecordEditDlg::ToggleKeyword() {
    if (EntryForKeywords()) {
        KeywordSlots keywords = m_keywords->Slots();
        keywords.Pack();
        m_keywords->SetSlots(keywords);
        m_keywords->ToggleKeyword();
    }
}

void CRecordEditDlg::CommitKeywords() {
    auto entry = EntryForKeywords();
    KeywordSlots keywords = m_keywords->Slots();
    keywords.Pack();
    if (!entry) {
        return;
    }
    if (!m_entries.SetKeywords(NumberOf(*entry), keywords)) {
        ShowRefusal();
        return;
    }
    for (std::size_t slot = 0; slot < KeywordSlots::kTags.size(); ++slot) {
        entry->Set(KeywordSlots::kTags[slot], keywords.At(slot));
    }
    ShowEntry(*entry);
    ShowEntryKeywords();
    const Sjis text = keywords.Text();
    ShowDone(Format("情報のキーワードを『%s』にかえました。", text),
             Format("情報のキーワードを『%s』に変えました。", text));
}

void CRecordEditDlg::PickExchangeRecord() {
    const auto entry = EntryToChange("\nこの情報は他の人が加えたものです。\nですので、入れかえることはできません。",
                                     "ヒント", "\nこの情報は消えていますので、\n入れかえることはできません。");
    if (!entry) {
        return;
    }
    const Sjis question = Format("『%s』\nという情報を別のノートと入れかえます。\n本当にいいの？", TitleOf(*entry));
    if (CAskDlg(this, m_state.ConfirmCaption(), question).Ask()) {
        EnterMode(Mode::ChoosingNote);
    }
}

void CRecordEditDlg::ExchangeNote() {
    const auto note = m_notes->Choose();
    auto row = m_list->Current();
    if (!note || !row) {
        return;
    }
    const EntryNumber number = NumberOf(row->record);
    if (CUploadProgressDlg(this, m_state).UploadRecord({.note = note->path, .replaced = number})) {
        row->record.Set("TITL", m_database.FetchEntry(number).value_or(row->record).Get("TITL"));
        ShowEntry(row->record);
    }
    EnterMode(Mode::ChoosingEntry);
}

}  // namespace kuralim::client
