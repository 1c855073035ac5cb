#pragma once

#include <QDialog>
#include <chrono>
#include <optional>
#include <vector>

#include "base/path.h"
#include "client/shell/link/server_link.h"
#include "formats/note/header.h"

// An upload reads the whole note before it sends the command, so the server never waits for a file that cannot be
// read. It then sends everything at once; the picture story only tells the user about it.
namespace kuralim::client {

struct NoteToSend {
    /// From the header on, without any prefix.
    Bytes data;
    /// With the prefix, which counts for the pace of the story.
    std::size_t fileSize = 0;

    NoteHeader Header() const { return NoteHeader(data); }
    bool IsLarge() const;
};

/// Offers to try again for as long as the file cannot be read.
std::optional<NoteToSend> ReadNoteToSend(QWidget* parent, const Path& path);

/// Sends the data of an upload that the server does not answer. True once the server is known to have read it all.
bool SendUnansweredNote(ServerLink& link, const NoteToSend& note);

/// Plays a picture story. Neither Enter nor Escape ends it.
class UploadStory : public QDialog {
public:
    struct Scene {
        std::chrono::milliseconds length;
        QString walker;  ///< May be empty.
        int step = 0;    ///< From the start of the road.
        QString goal;    ///< Without one there is no road, and the walker stands in the middle.
    };

    UploadStory(QWidget* parent, const QString& caption, std::vector<Scene> scenes);

    /// Someone carries the note along a road. `walker` names pictures that end in 1 and 2, `goal` in 1 to 3.
    static std::vector<Scene> Delivery(const QString& walker, const QString& goal, bool isLarge);

    void Play();

    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowScene(std::size_t scene);

    std::vector<Scene> m_scenes;
    std::size_t m_scene = 0;
};

}  // namespace kuralim::client
