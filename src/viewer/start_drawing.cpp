#include "viewer/start_drawing.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

#include "formats/note/reader.h"
#include "viewer/command_line.h"

namespace kuralim::viewer {
namespace {

struct Decoded {
    Bytes file;
    pictures::LoadedPicture picture;
};

struct StartDrawing {
    std::mutex mutex;  // Guards the futures.
    std::future<Decoded> decoded;
    std::future<std::vector<EarlyPictures::Decoded>> pictures;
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

template <typename Value, typename Make>
void Deliver(std::promise<Value>& promise, const Make& make) {
    try {
        promise.set_value(make());
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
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
    std::promise<Decoded> drawing;
    std::promise<std::vector<EarlyPictures::Decoded>> pictures;
    StartDrawing& early = Early();
    const std::lock_guard lock(early.mutex);
    early.decoded = drawing.get_future();
    early.pictures = pictures.get_future();
    early.decoder =
        std::jthread([path = parsed.notePath, drawing = std::move(drawing), pictures = std::move(pictures)]() mutable {
            std::optional<NotePage> page;
            // The drawing is the largest, and handed over before the rest is decoded.
            Deliver(drawing, [&] {
                page = ReadFirstPage(path);
                return DecodeDrawing(page);
            });
            Deliver(pictures, [&] { return DecodePictures(page); });
        });
}

std::optional<pictures::LoadedPicture> TakeStartDrawing(ByteView file) {
    std::future<Decoded> result;
    {
        StartDrawing& early = Early();
        const std::lock_guard lock(early.mutex);
        result = std::move(early.decoded);
    }
    if (!result.valid() || file.empty()) {
        return std::nullopt;
    }
    Decoded decoded;
    try {
        decoded = result.get();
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
    std::future<std::vector<EarlyPictures::Decoded>> result;
    {
        StartDrawing& early = Early();
        const std::lock_guard lock(early.mutex);
        result = std::move(early.pictures);
    }
    if (!result.valid()) {
        return {};
    }
    try {
        return EarlyPictures(result.get());
    } catch (...) {
        return {};  // Then they are decoded anew.
    }
}

}  // namespace kuralim::viewer
