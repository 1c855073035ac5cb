#include "exercise.h"
#include "pictures/gif.h"

using namespace kuralim::pictures;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Exercise({data, size}, PictureFormat::Gif);
    GifReader scout({data, size});
    GifReader reader = scout;
    GifFrame frame;
    for (auto rect = scout.Skip(); rect && !ExceedsLimit(rect->size(), kFuzzedSizeLimit); rect = scout.Skip()) {
        if (reader.Next(frame) == GifResult::Ok && frame.rect != *rect) {
            std::abort();
        }
    }
    // An animation goes round more than once, from its cache and past it, and no frame outgrows its screen.
    GifFrames frames(kuralim::Bytes(data, data + size));
    const QSize screen = frames.ScreenSize();
    if (!screen.isEmpty() && !ExceedsLimit(screen, kFuzzedSizeLimit)) {
        for (int step = 0, number = 1; step < 8; ++step) {
            const GifFrame* shown = frames.Frame(number);
            if (shown && ExceedsLimit(shown->dib.Size(), std::int64_t{4} * screen.width() * screen.height())) {
                std::abort();
            }
            number = shown ? number + 1 : 1;
        }
    }
    return 0;
}
