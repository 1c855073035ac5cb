#include <zlib.h>

#include "exercise.h"

using namespace kuralim;

// The checksums are put right first; otherwise hardly a mutation would get past them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSignatureSize = 8;
    constexpr std::size_t kChunkFrame = 12;
    Bytes file(data, data + size);
    for (std::size_t at = kSignatureSize; at + kChunkFrame <= size;) {
        const std::size_t length = LoadBe32(&file[at]);
        if (at + kChunkFrame + length <= size) {
            StoreBe32(&file[at + 8 + length], crc32(0, &file[at + 4], length + 4));
        }
        at += kChunkFrame + length;
    }
    pictures::Exercise(file, pictures::PictureFormat::Png);
    return 0;
}
