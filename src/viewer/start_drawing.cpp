#include "viewer/start_drawing.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/side_job.h"
#include "formats/note/reader.h"
#include "viewer/command_line.h"

namespace kuralim::viewer {
namespace {

struct Decoded {
    Bytes file;
    pictures::LoadedPicture picture;
};

struct StartDrawing {
    std::mutex mutex;  // Guards the hand-overs.
    Handover<Decoded> decoded;
    Handover<std::vector<EarlyPictures::Decoded>> pictures;
    std::jthread decoder;
};

StartDrawing& Early() {
    static StartDrawing early;
    return early;
}

std::optional<NotePage> ReadFirstPage(const Path& path) {
    Result<File> file = File::Open(path);
    if (!file) {
        return std::nullopt;
    }
    const NoteReader start = NoteReader::UpToFirstPage(NotePayload::FromOpenFile(*std::move(file)));
    const NoteReader::PageEntry* entry = start.FindPage(1);
    if (!entry) {
        return std::nullopt;
    }
    return start.ReadPage(*entry).page;
}

Decoded DecodeDrawing(const std::optional<NotePage>& page) {
    if (!page || !page->background) {
        return {};
    }
    Decoded decoded{page->background->drawing.Read().ValueOr({}), {}};
    decoded.picture = pictures::DecodePicture(decoded.file);
    return decoded;
}

/// As the page's preparation would decode them. A picture placed several times is decoded once.
std::vector<EarlyPictures::Decoded> DecodePictures(const std::optional<NotePage>& page) {
    std::vector<EarlyPictures::Decoded> decoded;
    if (!page) {
        return decoded;
    }
    for (const NoteItem& item : page->items) {
        const auto* object = std::get_if<NoteObject>(&item);
        if (!object || object->Kind() != ObjectKind::Picture || object->file.empty()) {
            continue;
        }
        Bytes file = object->file.Read().ValueOr({});
        if (pictures::RecognisePicture(file) == pictures::PictureFormat::Gif) {
            continue;
        }
        const auto same = std::ranges::find_if(decoded, [&](const auto& done) { return done.file == file; });
        if (same != decoded.end()) {
            decoded.push_back({std::move(file), same->picture});
        } else if (pictures::LoadedPicture loaded = pictures::DecodePicture(file, pictures::kViewingSizeLimit)) {
            decoded.push_back({std::move(file), std::move(loaded.picture)});
        }
    }
    return decoded;
}

}  // namespace

void BeginDecodingStartDrawing(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(QString::fromLocal8Bit(argv[i]));
    }
    const ViewerArguments parsed = ParseCommandLine(arguments);
    if (parsed.notePath.empty() || parsed.startPage.value_or(1) != 1) {
        return;
    }
    const auto drawing = Handover<Decoded>::Expect();
    const auto pictures = Handover<std::vector<EarlyPictures::Decoded>>::Expect();
    StartDrawing& early = Early();
    const std::lock_guard lock(early.mutex);
    early.decoded = drawing;
    early.pictures = pictures;
    try {
        early.decoder = std::jthread([path = parsed.notePath, drawing, pictures] {
            std::optional<NotePage> page;
            // The drawing is the largest, and handed over before the rest is decoded.
            auto decodeDrawing = [&] {
                page = ReadFirstPage(path);
                return DecodeDrawing(page);
            };
            drawing.GiveMade(decodeDrawing);
            auto decodePictures = [&] { return DecodePictures(page); };
            pictures.GiveMade(decodePictures);
        });
    } catch (const std::system_error&) {
        // No thread can start: nothing is decoded early, and the page decodes it all as it opens.
        early.decoded = {};
        early.pictures = {};
    }
}

std::optional<pictures::LoadedPicture> TakeStartDrawing(ByteView file) {
    Handover<Decoded> result;
    {
        StartDrawing& early = Early();
        const std::lock_guard lock(early.mutex);
        result = std::exchange(early.decoded, {});
    }
    if (!result.IsExpected() || file.empty()) {
        return std::nullopt;
    }
    Decoded decoded;
    try {
        decoded = result.Take();
    } catch (...) {
        return std::nullopt;  // Then the drawing is decoded anew, and meets the failure again.
    }
    if (!std::ranges::equal(decoded.file, file)) {
        return std::nullopt;
    }
    return std::move(decoded.picture);
}

std::optional<pictures::Picture> EarlyPictures::Take(ByteView file) {
    const auto found =
        std::ranges::find_if(m_decoded, [&](const Decoded& decoded) { return std::ranges::equal(decoded.file, file); });
    if (found == m_decoded.end()) {
        return std::nullopt;
    }
    pictures::Picture picture = std::move(found->picture);
    m_decoded.erase(found);
    return picture;
}

EarlyPictures TakeStartPictures() {
    Handover<std::vector<EarlyPictures::Decoded>> result;
    {
        StartDrawing& early = Early();
        const std::lock_guard lock(early.mutex);
        result = std::exchange(early.pictures, {});
    }
    if (!result.IsExpected()) {
        return {};
    }
    try {
        return EarlyPictures(result.Take());
    } catch (...) {
        return {};  // Then they are decoded anew.
    }
}

}  // namespace kuralim::viewer
