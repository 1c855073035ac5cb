#include "base/format.h"
#include "publishing/core/html/markup.h"
#include "publishing/pages/notes/page_frames.h"

namespace kuralim::publishing {
namespace {

/// Grade, class and number in the class.
struct Seat {
    explicit Seat(const Sjis& classId)
        : grade(classId.Mid(0, 2).ToInt()), room(classId.Mid(2, 2).ToInt()), number(classId.Mid(4, 2).ToInt()) {}

    /// The school's gateway delivers mail to a pupil by this name.
    Sjis MailName() const {
        return grade == 0 && room == 0 && number == 0 ? Sjis() : Format("%d%02d%02d", grade, room, number);
    }

    int grade;
    int room;
    int number;
};

Sjis ShownName(const Sjis& author, Privacy privacy) {
    if (privacy.showsSurname == privacy.showsGivenName) {
        return privacy.HidesAll() ? Sjis::Repeat('?', 10) : author;
    }
    const std::optional<SplitName> parts = SplitName::Of(author);
    if (privacy.showsSurname) {
        return parts ? parts->surname : Sjis("?");
    }
    return parts ? parts->separator + parts->givenName : Sjis("?");
}

Sjis MailLink(const Sjis& name, const Sjis& address) {
    return Format(
        "<a href='mailto: %s<%s>' onMouseOver=\"window.status=('Send mail to  %s<%s>'); return true;\">"
        "メールを送る。</A></BR>",
        name, EscapeHtml(address), name, EscapeScript(address));
}

Sjis AuthorLines(const NoteHeader& header, const ConversionContext& context) {
    // A seat or an address gives a pupil away as surely as the name.
    const bool anonymous = context.privacy.HidesAll();
    const bool fromOutside = header.IsFromOutside();
    const Sjis origin = EscapeHtml(header.Get(NoteField::Organisation));
    const Seat seat(header.Get(NoteField::ClassId));

    Sjis lines = Format("名前     ：%s</BR>\n", EscapeHtml(ShownName(header.Author(), context.privacy)));
    if (!fromOutside) {
        lines += Format("学校名   ：%s</BR>\n", origin);
    }
    if (!anonymous) {
        lines += fromOutside ? Format("ﾒｰﾙｱﾄﾞﾚｽ：%s</BR>\n", origin)
                             : Format("年.組.番号：%d年%d組%d番</BR>\n", seat.grade, seat.room, seat.number);
    }
    const LocalTime written = header.WrittenAt();
    lines += Format("%s：%d年%d月%d日%d時%d分</BR>\n", fromOutside ? Sjis("送られた日") : Sjis("書いた日"),
                    written.year, written.month, written.day, written.hour, written.minute);
    if (!anonymous && context.mailAddress) {
        lines += MailLink(seat.MailName(), *context.mailAddress);
    }
    return lines;
}

}  // namespace

void WriteWhoPage(NoteConversion& conversion) {
    const NoteHeader& header = conversion.note.Header();
    Sjis html = OpenHead(conversion.context.excludeRobots);
    html += Format("<TITLE>%s</TITLE>\n", EscapeHtml(TitleToFullWidth(header.Title())));
    html += WriteListStyleHead() + "</HEAD>\n" + kPlainBodyTag;
    html += Format("<img src=\"%s\" alt=\"\" hspace=5><Font size=6>だれが書いたの？</Font>", SitePicture("who"));
    html += Sjis("<UL>\n<PRE>\n") + AuthorLines(header, conversion.context) + "</PRE>\n";
    html += "<UL><a href=\"pg0001.htm\" target=\"_parent\">最初のページへもどる</A></UL>\n</UL>\n</BODY>\n</HTML>\n";
    conversion.files.WritePage(conversion.folder / "who.htm", html);
}

}  // namespace kuralim::publishing
