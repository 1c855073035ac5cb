#include <QLabel>
#include <algorithm>

#include "base/format.h"
#include "client/boards/board/board_row.h"
#include "client/boards/board/board_screen.h"
#include "client/boards/board/post_list.h"
#include "client/boards/board/posting.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/transfer/note_download.h"
#include "formats/note/reader.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

bool IsFromOtherSchool(const Row& row, const Session& session) {
    return row.record.Get("SCLT") != session.tel;
}

}  // namespace

Sjis CBoardDlg::Naming(const Row& row) const {
    return Format("%s %s", row.record.Get("BBS"), row.id);
}

void CBoardDlg::ChooseNote() {
    if (const auto note = m_notes->Choose()) {
        m_chosenNote = *note;
        m_chosenTitle->setText(ToQt(note->title));
        m_mode = Mode::ChoosingBoard;
        Load();
    }
}

void CBoardDlg::PostChosenNote() {
    const Board board = m_boards->Selected();
    if (board.isClosed) {
        CNoticeDlg(this, m_state.ConfirmCaption(), "この掲示板に\n掲示を追加することは禁止しています。", kLongNotice)
            .Run();
        return;
    }
    if (board.isInternet && !ConfirmInternetPost(board)) {
        return;
    }
    CPostProgressDlg(this, m_state.link).Send(m_chosenNote.path, board.name, NewPostRecord(m_chosenNote.title));
    m_mode = Mode::ChoosingNote;
}

bool CBoardDlg::ConfirmInternetPost(const Board& board) {
    const Sjis caption = m_state.ConfirmCaption();
    if (!CAskCustomDlg(
             this, caption,
             "これはインターネット掲示板です。\nここに掲示をすると他の学校の掲示板\nへも掲示されます。いいよね。")
             .Ask()) {
        return false;
    }
    const int mediaPage = board.isReadByOutsiders ? FindFirstMediaPage(m_chosenNote.path) : 0;
    if (mediaPage < 0) {
        CMessageDlg(this, caption, "\n送ろうとしたノートが読み込めませんでした。").Run();
        return false;
    }
    return mediaPage == 0 ||
           CAskDlg(this, caption,
                   "この掲示板は、クラリムを使っていない人\nたちも読んでいます。そのため、文章と絵などは\n"
                   "分けられて送られます。それでも送っていいですか？")
               .Ask();
}

void CBoardDlg::CopyPost(const Row& row) {
    const Author author = m_boards->Selected().isAnonymous ? Author::Hidden : Author::Shown;
    const Sjis title = PostTitle(row.record);
    if (!ConfirmCopy(this, m_state, title)) {
        return;
    }
    const Download result = DownloadNote(m_state, CommandLine(CommandCode::BbsReceiveCopy, Naming(row)), author);
    if (result == Download::Refused && m_state.link.IsConnected()) {
        CMessageDlg(this, "確認（かくにん）", "\nその掲示は、たった今、はずされました。\nだからコピーできません。")
            .Run();
    }
    ReportCopy(this, m_state, title, result);
}

void CBoardDlg::RemovePosts() {
    const Sjis caption = m_state.ConfirmCaption();
    if (m_boards->Selected().isClosed) {
        CNoticeDlg(this, caption, "この掲示板の\n掲示をはずすことは禁止しています。", kLongNotice).Run();
        return;
    }
    const std::vector<Row> rows = m_posts->SelectedRows();
    const int position = m_posts->CurrentPosition();
    const Sjis title = PostTitle(rows.front().record);
    const Sjis question = rows.size() == 1 ? Format("『%s』\nを掲示板からはずします。いいよね？", title)
                                           : m_state.Word("\nえらばれた掲示をまとめてはずします。いいですね？",
                                                          "\n選ばれた掲示をまとめてはずします。いいですね？");
    if (!CAskDlg(this, caption, question).Ask()) {
        return;
    }
    const bool everywhere = AskToRemoveEverywhere(rows);
    const bool removedAll = std::ranges::all_of(rows, [&](const Row& row) {
        const Sjis scope = everywhere && IsFromOtherSchool(row, m_state.session) ? " 1" : Sjis();
        return m_state.link.Accepts(CommandLine(CommandCode::BbsDelete, Naming(row) + scope));
    });
    if (!Load()) {
        return;
    }
    m_posts->Select(position);
    if (removedAll && rows.size() == 1) {
        CNoticeDlg(this, caption, Format("『%s』\nを掲示板からはずしました。", title)).Run();
    }
}

bool CBoardDlg::AskToRemoveEverywhere(const std::vector<Row>& rows) {
    const auto isForeign = [this](const Row& row) { return IsFromOtherSchool(row, m_state.session); };
    if (!m_boards->Selected().isInternet || std::ranges::none_of(rows, isForeign)) {
        return false;
    }
    const Sjis question = rows.size() == 1
                              ? Sjis("他校から掲示されたものです。\n他校の掲示板からもはずしますか？")
                              : Sjis("他校から掲示されたものもあります。\n他校の掲示板からもはずしますか？");
    return CAskCustomDlg(this, m_state.ConfirmCaption(), question, "はずす", "はずさない").Ask();
}

void CBoardDlg::ToggleBookmark(const Row& row) {
    m_state.link.NetCommand(CommandLine(CommandCode::BbsShiori, Naming(row)));
    SelectedBoardPosts().Forget();
}

void CBoardDlg::ChooseSticker(const Row& row) {
    const int old = StickerOf(row.record);
    const auto sticker = CStickerDlg(this, old, m_boards->Selected().stickerTexts).Ask();
    if (!sticker || *sticker == old) {
        return;
    }
    const auto send = [&](int number) {
        return m_state.link.Accepts(CommandLine(CommandCode::BbsEgg, Format("%s %d", Naming(row), number)));
    };
    if ((old == kNoSticker || send(kNoSticker)) && *sticker != kNoSticker) {
        send(*sticker);
    }
    Load();
}

}  // namespace kuralim::client
