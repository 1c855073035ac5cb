#pragma once

#include <QSize>

#include "page/flow.h"
#include "page/object_marks.h"
#include "publishing/pages/notes/conversion.h"

namespace kuralim::publishing {

/// A file of a note that now lies beside its pages.
struct ExportedFile {
    enum class Role {
        Picture,       ///< At its natural size.
        SizedPicture,  ///< Scaled to `size`.
        Sound,         ///< A button for a sound or video that was stored without a type.
        Attachment,    ///< A button for any other file.
        Player,        ///< Played inside the page, in a panel of `size`.
    };

    Role role = Role::Picture;
    /// From the note's folder, such as "img/kng0101.gif". It needs no escaping.
    Sjis address;
    QSize size;
    NotePayload contents;
    /// A player's NoteObject::kAutoStart and kLoop.
    std::uint8_t options = 0;

    /// With its dot, in lower case; empty for a bitmap.
    Sjis Extension() const { return Path(address).Extension(); }
    page::ObjectMark Mark() const;
};

/// Writes the pictures and media of one page under names that a web server hands out safely.
class PageFiles {
public:
    PageFiles(NoteConversion& conversion, int page) : m_conversion(conversion), m_page(page) {}

    /// Each gives nothing for a file that is left out or cannot be written.
    std::optional<ExportedFile> Export(const NoteObject& object);
    std::optional<ExportedFile> ExportBackground(const NotePayload& drawing);
    std::optional<ExportedFile> ExportMusic(const NotePayload& music);
    /// The picture of a whole vertical page.
    std::optional<ExportedFile> SavePageImage(const QImage& canvas);

private:
    /// A picture that stands in the text goes out as the viewer shows it; a page's drawing as it is.
    std::optional<ExportedFile> WritePictureFile(const Sjis& stem, const NotePayload& picture, bool standsInText);
    std::optional<ExportedFile> WriteMediaFile(const Sjis& stem, const NotePayload& media, const Sjis& givenExtension);
    std::optional<ExportedFile> Write(const Sjis& address, const NotePayload& contents);

    NoteConversion& m_conversion;
    int m_page;
    int m_pictureNumber = 0;
    /// The first file gets number 2; published addresses depend on it.
    int m_mediaNumber = 1;
};

}  // namespace kuralim::publishing
