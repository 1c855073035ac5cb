#pragma once

#include <QImage>
#include <optional>
#include <span>
#include <vector>

#include "base/own_files.h"
#include "client/databases/database.h"
#include "pictures/color.h"

namespace kuralim::pictures {
class Dib;
}

namespace kuralim::client {

struct ClientState;

/// The picture under a map's cards. It is read from the shared folder, and a copy stays in TEMP for as long as the
/// server's update counter stays the same.
class MapBackground {
public:
    MapBackground(ClientState& state, OpenDatabase& database) : m_state(state), m_database(database) {}

    /// RGB32 of the map's size; null unless loaded.
    QImage& Picture() { return m_picture; }
    /// The colours of the picture as it was read or last saved, when it has at most 256; empty without one. A save
    /// keeps those that are left, so that what nobody drew on stays as it was.
    std::span<const pictures::Pixel> SavedColors() const { return m_savedColors; }
    /// White when the database has no picture or it cannot be fetched.
    void LoadBackground();
    /// Reads the local copy again, which discards what was drawn.
    void Revert();
    void Release() { m_picture = {}; }

    /// MAP.PNG, as this PC sees it.
    Path SharedFile() const;
    /// Nothing when the server does not tell.
    std::optional<int> AskUpdateCounter();
    /// Writes the copy of a picture about to be uploaded beside the current one, which stays until `KeepCopy`. False
    /// when it cannot be written: then nothing should be uploaded, or the map could not show what the server holds.
    bool WriteCopy(const pictures::Dib& picture);
    /// The copy of `WriteCopy` becomes the local one, and the picture is shown from now on, as other PCs do. False when
    /// it cannot.
    bool KeepCopy(const pictures::Dib& picture, int counter);
    /// Forgets the copy of `WriteCopy`, which the server did not take.
    void DropWrittenCopy();
    void DropCopy();

private:
    Path CopyNamed(const Sjis& extension) const;
    /// Empty without a copy.
    Path GetBackgroundFile() const;
    void RecordCopy(int counter);

    ClientState& m_state;
    OpenDatabase& m_database;
    QImage m_picture;
    std::vector<pictures::Pixel> m_savedColors;
    /// The copy of `WriteCopy` until it is kept or dropped.
    std::optional<OwnFile> m_written;
};

}  // namespace kuralim::client
