// Reads a note and draws its first pages, with their animations.

#include <QGuiApplication>

#include "formats/note/reader.h"
#include "page/animations.h"
#include "page/renderer.h"

using namespace kuralim;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const auto* application = new QGuiApplication(*argc, *argv);
    return application == nullptr;
}

/// Fontconfig keeps what it has loaded until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kPagesDrawn = 3;
    const NoteReader reader(NotePayload::FromBytes({data, data + size}));
    page::PageRenderer renderer;
    for (int number = 1; number <= kPagesDrawn && reader.FindPage(number); ++number) {
        page::CGifAnimationList animations(2);
        const page::RenderOptions options{.settings = {.autoUrlJump = true, .imageRect = true},
                                          .fonts = reader.Fonts(page::FallbackFonts()),
                                          .scale = size % 2 == 0 ? 1.0 : 1.26,
                                          .background = size % 3 != 0,
                                          .animations = &animations};
        const NotePage read = reader.ReadPage(number).page;
        // The viewer loads the first page's font on a side thread before it draws.
        if (number == 1) {
            renderer.PrepareFont(read, options);
        }
        page::RenderedPage page = renderer.Render(read, options);
        for (const std::int64_t now : {0, 1'000'000, 2'000'000}) {
            animations.AnimateAll(page.image, now);
        }
    }
    return 0;
}
