#include "exercise.h"

using namespace kuralim::pictures;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Exercise({data, size}, PictureFormat::Jpeg);
    return 0;
}
