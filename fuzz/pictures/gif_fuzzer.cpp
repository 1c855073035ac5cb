#include "exercise.h"
#include "imaging/pictures/gif.h"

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
    return 0;
}
