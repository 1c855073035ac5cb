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
    std::mutex mutex;  // Guards `decoded`.
    std::future<Decoded> decoded;
    std::jthread decoder;
};

StartDrawing& Early() {
    static StartDrawing early;
    return early;
}

Decoded DecodeFirstDrawing(const Path& path) {
    Result<File> file = File::Open(path);
    if (!file) {
        return {};
    }
    const NoteReader start = NoteReader::UpToFirstPage(NotePayload::FromOpenFile(*std::move(file)));
    const NoteReader::PageEntry* entry = start.FindPage(1);
    if (!entry) {
        return {};
    }
    const NotePage page = start.ReadPage(*entry).page;
    if (!page.background) {
        return {};
    }
    Decoded decoded{page.background->drawing.Read().ValueOr({}), {}};
    decoded.picture = pictures::DecodePicture(decoded.file);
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
    std::promise<Decoded> promise;
    StartDrawing& early = Early();
    const std::lock_guard lock(early.mutex);
    early.decoded = promise.get_future();
    early.decoder = std::jthread([path = parsed.notePath, promise = std::move(promise)]() mutable {
        try {
            promise.set_value(DecodeFirstDrawing(path));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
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

}  // namespace kuralim::viewer
