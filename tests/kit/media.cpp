#include "kit/media.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace kuralim::kit {
namespace {

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        ByteWriter(all).Put(part);
    }
    return all;
}

Bytes Words(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int value : values) {
        ByteWriter(bytes).Le32(value);
    }
    return bytes;
}

/// Two 16-bit fields in one word.
constexpr int Pair(int first, int second) {
    return first | second << 16;
}

Bytes Chunk(std::string_view tag, const Bytes& body) {
    return Joined({ToBytes(tag), Words({static_cast<int>(body.size())}), body});
}

Bytes List(std::string_view tag, std::string_view kind, std::initializer_list<Bytes> chunks) {
    return Chunk(tag, Joined({ToBytes(kind), Joined(chunks)}));
}

Bytes AviFrame(int frame, int width, int height, int rowBytes) {
    Bytes pixels(static_cast<std::size_t>(rowBytes) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &pixels[y * rowBytes + x * 3];
            pixel[0] = 220;
            pixel[1] = 160;
            pixel[2] = AviFrameRed(frame);
        }
    }
    return pixels;
}

}  // namespace

Bytes MakeWav(std::chrono::milliseconds length) {
    constexpr int kRate = 8000;
    constexpr int kPitch = 440;
    Bytes samples;
    for (int i = 0; i < kRate * length.count() / 1000; ++i) {
        ByteWriter(samples).Le16(static_cast<int>(3000 * std::sin(2 * std::numbers::pi * kPitch * i / kRate)));
    }
    const Bytes pcmMono16 = Words({Pair(1, 1), kRate, kRate * 2, Pair(2, 16)});
    return List("RIFF", "WAVE", {Chunk("fmt ", pcmMono16), Chunk("data", samples)});
}

Bytes MakeMidi(int notes) {
    constexpr std::array<std::uint8_t, 8> kScale{60, 62, 64, 65, 67, 69, 71, 72};
    constexpr std::uint8_t kTicksPerBeat = 96;
    Bytes track;
    for (int i = 0; i < notes; ++i) {
        const std::uint8_t key = kScale[i % kScale.size()];
        ByteWriter(track).Put(Bytes{0, 0x90, key, 80, kTicksPerBeat / 2, 0x80, key, 0});
    }
    ByteWriter(track).Put(Bytes{0, 0xFF, 0x2F, 0});

    Bytes file = Joined({ToBytes("MThd"), {0, 0, 0, 6, 0, 0, 0, 1, 0, kTicksPerBeat}, ToBytes("MTrk")});
    ByteWriter(file).Be32(track.size());
    return Joined({file, track});
}

Bytes MakeAvi(int frames, int width, int height) {
    constexpr int kHasIndex = 0x10;
    constexpr int kKeyFrame = 0x10;
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int frameBytes = rowBytes * height;
    Bytes movie;
    Bytes index;
    for (int frame = 0; frame < frames; ++frame) {
        const int offset = static_cast<int>(movie.size()) + 4;
        ByteWriter(index).Put(Joined({ToBytes("00db"), Words({kKeyFrame, offset, frameBytes})}));
        ByteWriter(movie).Put(Chunk("00db", AviFrame(frame, width, height, rowBytes)));
    }
    const Bytes header =
        Words({1000000 / kAviFramesPerSecond, 0, 0, kHasIndex, frames, 0, 1, frameBytes, width, height, 0, 0, 0, 0});
    const Bytes stream =
        Joined({ToBytes("vidsDIB "),
                Words({0, 0, 0, 1, kAviFramesPerSecond, 0, frames, frameBytes, -1, 0, 0, Pair(width, height)})});
    const Bytes format = Words({40, width, height, Pair(1, 24), 0, frameBytes, 0, 0, 0, 0});
    const Bytes streamList = List("LIST", "strl", {Chunk("strh", stream), Chunk("strf", format)});
    return List("RIFF", "AVI ",
                {List("LIST", "hdrl", {Chunk("avih", header), streamList}), List("LIST", "movi", {movie}),
                 Chunk("idx1", index)});
}

}  // namespace kuralim::kit
