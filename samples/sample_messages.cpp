#include "samples/sample_messages.h"

#include "base/files.h"
#include "formats/roster_file.h"
#include "samples/sample_note.h"
#include "server/core/session.h"
#include "server/services/boards/boards.h"
#include "server/services/mail/mailboxes.h"

namespace kuralim::samples {
namespace {

using namespace server;

struct Message {
    std::int32_t author;
    Sjis addressee;  ///< A board's name, or a class-number.
    Sjis title;
    Sjis text;
    /// For a note that holds more than text.
    Result<Bytes> (*richNote)(const Server&, const SchoolMember&, const Path& builtPictures) = nullptr;
};

std::vector<Message> Posts() {
    return {
        {90901, "全校", "クラリムへようこそ", {}, WelcomeNote},
        {60101, "全校", "運動会のスローガン", "今年のスローガンをぼしゅうします。この掲示に返事をください。"},
        {90902, "先生", "職員会議のお知らせ", "金曜日の午後３時半から、図書室で行います。"},
        {90901, "３年１組", "あしたの持ち物", "校庭で生き物をさがします。ぼうしと虫めがねを持ってきましょう。"},
        {30102, "３年１組", "メダカの名前", {}, FishNote},
    };
}

NoteWriter NoteOf(const Server& server, const SchoolMember& author, const Message& message, const Path& builtPictures) {
    Result<Bytes> note = message.richNote ? message.richNote(server, author, builtPictures)
                                          : SampleNote(server, author, message.title, message.text);
    return
        [bytes = std::move(note)](const Path& target) { return bytes ? ReplaceFile(target, *bytes) : bytes.Error(); };
}

TaggedRecord RecordOf(const Server& server, const SchoolMember& author, const Message& message) {
    TaggedRecord record = SampleRecord(server, author, message.title);
    if (author.classNumber / 100 == kTeacherClassCode) {
        record["TCHR"] = "1";
    }
    return record;
}

Status AddPost(Server& server, Boards& boards, const SchoolMember& author, const Message& post,
               const Path& builtPictures) {
    board_record& board =
        *boards.directory().find([&](const board_record& each) { return each.name == post.addressee; });
    TaggedRecord record = RecordOf(server, author, post);
    record["ENV "] = "0";
    const auto identify = [&](std::int32_t number) { record["MSGI"] = boards.message_id(board, number, record); };
    return boards.add_post(board, record.Get("FRMI"), record, NoteOf(server, author, post, builtPictures), identify)
        .Error();
}

Status AddMail(Server& server, const SchoolMember& author, const Message& mail) {
    const Mailboxes mailboxes(server);
    const UserPtr sender = server.roster.find_user_by_id(author.userId);
    TaggedRecord record = RecordOf(server, author, mail);
    record["TOB "] = mail.addressee;
    const UserPtr recipient = build_recipients(server.roster, record);
    // The sender's entry comes with the recipient's, under the sender's next number.
    return mailboxes.deliver(*recipient, record, NoteOf(server, author, mail, {}),
                             Mailboxes::SentCopy{*sender, 0, record});
}

}  // namespace

Status AddSampleMessages(const SchoolLayout& school, const Path& builtPrograms) {
    const Path builtPictures = builtPrograms / "sample_pictures" / "notes";
    Server server;
    if (server.config.load(school.Programs()) ||
        server.roster.roster_load(school.Programs() / kRosterFileName, server.debugLog)) {
        return Status::Damaged();
    }
    Spool spool(server);
    Boards boards(server, spool);
    boards.load();
    for (const Message& post : Posts()) {
        if (const Status added = AddPost(server, boards, school.Member(post.author), post, builtPictures); !added) {
            return added;
        }
    }
    const Message mail = {30102, "30101", "いっしょに調べよう", "あしたの昼休みに、池のメダカを見に行かない？"};
    return AddMail(server, school.Member(mail.author), mail);
}

}  // namespace kuralim::samples
