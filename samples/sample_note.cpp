#include "samples/sample_note.h"

#include "formats/note/writer.h"

namespace kuralim::samples {

Result<Bytes> SampleNote(const server::Server& server, const SchoolMember& author, const Sjis& title,
                         const Sjis& text) {
    Note note;
    note.header.Set(NoteField::Title, title);
    note.header.Set(NoteField::Organisation, server.config.school.name);
    note.header.Set(NoteField::Telephone, server.config.school.tel_text());
    note.header.Set(NoteField::Author, author.name);
    note.header.Set(NoteField::UserId, Format("%06d", author.userId));
    note.header.Set(NoteField::ClassId, Format("%06d", author.classNumber));
    note.header.StampTime(server.clock.LocalNow());
    NotePage& page = note.pages.emplace_back();
    page.background = NoteBackground();
    page.items.emplace_back(NoteText{title + "\r\n\r\n" + text + "\r\n"});
    return EncodeNote(note);
}

TaggedRecord SampleRecord(const server::Server& server, const SchoolMember& author, const Sjis& title) {
    TaggedRecord record{{"TITL", title},
                        {"FRMI", Format("%06d", author.userId)},
                        {"FRMB", Format("%05d", author.classNumber)},
                        {"FRMN", author.name},
                        {"DATE", server::date_stamp(server.clock)}};
    server.config.school.put_tags(record);
    return record;
}

}  // namespace kuralim::samples
