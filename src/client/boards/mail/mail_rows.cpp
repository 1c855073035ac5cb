#include "client/boards/mail/mail_rows.h"

#include "client/boards/addresses/mail_address.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/lists/listed_text.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

enum MailColumn { kTitle, kPlace, kPerson, kDate, kRead };
/// ENV; every higher value is a sender or receiver who does not use Kuralim.
enum MailKind { kInsideSchool, kOtherSchool };

Sjis TitleOf(const CTagRecord& mail) {
    return mail.Get(mail.Get("MAIL").empty() ? "TITL" : "MAIL").Left(kMaxTitleBytes);
}

/// The delivery date of a held mail, else the time of sending.
Sjis ArrivalOf(const CTagRecord& mail) {
    return mail.HasTag("SDTE") ? ListedDay(mail.Get("SDTE")) : ListedTime(mail.Get("DATE"));
}

/// With the century, or two bytes that stand in for it.
Sjis ReadTextOf(const CTagRecord& mail) {
    if (mail.Get("FILE").StartsWith("X")) {
        return "　　×　";
    }
    return mail.Number("ENV") == kInsideSchool ? ListedDay(mail.Get("READ")) : "－－－－";
}

QString PictureOf(bool isInternet, bool isRead) {
    return QString("boards/mail_%1%2").arg(isInternet ? "far_" : "", isRead ? "read" : "unread");
}

Row ReceivedRow(const CTagRecord& mail) {
    const int kind = mail.Number("ENV");
    NamedAddress sender = SplitAddress(mail.Get("FRMX"));
    if (kind == kInsideSchool) {
        sender = {RemoveBlanks(mail.Get("FRMN")), mail.Get("FRMB")};
    } else if (kind == kOtherSchool) {
        sender = {CompactName(mail.Get("FRMN")), OtherSchoolPlace(mail, mail.Get("SCLN"))};
    }
    return {
        .id = mail.Get("FILE"),
        .cells = {TitleOf(mail), sender.address, sender.name, WithoutCentury(ArrivalOf(mail))},
        .picture = PictureOf(kind != kInsideSchool, mail.HasTag("READ")),
        .record = mail,
    };
}

Row SentRow(const CTagRecord& mail) {
    const bool isInternet = mail.Number("ENV") != kInsideSchool;
    const NamedAddress outside = SplitAddress(mail.Get("TOXI"));
    const Sjis day = mail.HasTag("SDTE") ? "(" + WithoutCentury(ListedDay(mail.Get("SDTE"))) + ")"
                                         : " " + WithoutCentury(ListedDay(mail.Get("DATE"))) + " ";
    return {
        .id = mail.Get("MSGI") + mail.Get("DATE"),
        .cells = {TitleOf(mail), isInternet ? outside.address : mail.Get("TOB"),
                  isInternet ? ToHalfWidthKanaAll(outside.name) : RemoveBlanks(mail.Get("TON")), day,
                  WithoutCentury(ReadTextOf(mail))},
        .picture = PictureOf(isInternet, isInternet || mail.HasTag("READ")),
        .record = mail,
    };
}

Sjis DateKey(const CTagRecord& mail, MailFolder folder) {
    if (folder == MailFolder::Received) {
        return ArrivalOf(mail) + mail.Get("DATE");
    }
    // Mail with a delivery date sorts after all other mail.
    return (mail.HasTag("SDTE") ? "(" + mail.Get("SDTE") : "#") + mail.Get("DATE");
}

}  // namespace

std::vector<Column> MailColumns(MailFolder folder) {
    const Column title{.heading = "手紙の題名", .share = 15};
    const Column place{.heading = "どこの", .share = 8};
    if (folder == MailFolder::Received) {
        return {title, place, {.heading = "だれから", .share = 7}, {"年 月 日 時 分", "00.00.00 00:00"}};
    }
    return {
        title, place, {.heading = "だれへ", .share = 8}, {" 送った日", "(00.00.00)"}, {" 読まれた日", " 読まれた日"}};
}

std::vector<Row> MailRows(const std::vector<CTagRecord>& mails, MailFolder folder) {
    std::vector<Row> rows;
    rows.reserve(mails.size());
    for (const CTagRecord& mail : mails) {
        rows.push_back(folder == MailFolder::Received ? ReceivedRow(mail) : SentRow(mail));
    }
    return rows;
}

SortKeys MailSortKeys(MailFolder folder) {
    return KeyOfEachRow([folder](const Row& row, int column) {
        switch (column) {
        case kTitle: return WithoutReplyMark(row.Cell(kTitle));
        case kDate: return DateKey(row.record, folder);
        case kRead: return ReadTextOf(row.record);
        default: return row.Cell(column);
        }
    });
}

SortOrder InitialMailOrder() {
    return {.column = kDate, .descending = {kDate}};
}

}  // namespace kuralim::client
