#include "client/shell/frame/size_mode.h"

namespace kuralim::client {
namespace {

constexpr int kSmallestScreen = 640;
constexpr int kScreenForFullScreen = 800;
constexpr int kScreenForMedium = 1024;

}  // namespace

SizeMode NextSizeMode(SizeMode mode, int screenWidth) {
    if (mode == SizeMode::Small && screenWidth >= kScreenForFullScreen) {
        return screenWidth >= kScreenForMedium ? SizeMode::Medium : SizeMode::FullScreen;
    }
    return mode == SizeMode::Medium && screenWidth >= kScreenForMedium ? SizeMode::FullScreen : SizeMode::Small;
}

SizeMode ClampSizeMode(SizeMode wanted, int screenWidth) {
    SizeMode mode = wanted;
    if (screenWidth <= kSmallestScreen) {
        mode = SizeMode::Small;
    } else if (screenWidth < kScreenForMedium && wanted == SizeMode::Medium) {
        mode = SizeMode::FullScreen;
    }
    if (mode != wanted) {
        RememberSizeMode(mode);
    }
    return mode;
}

}  // namespace kuralim::client
