#include "paint/paint_settings.h"

#include <algorithm>

namespace kuralim::paint {

PaintSettings PaintSettings::LoadSettings(const Profile& settings, int defaultUndoLimit) {
    constexpr int kWidestGrid = 0xFFFF;
    PaintSettings loaded;
    loaded.arrowDlgMode = settings.GetInt(kSettingsSection, "ArrowDlgMode") != 0;
    loaded.memLineDlgMode = !settings.Get(kSettingsSection, "MemLineDlgMode", "0").StartsWith("0");
    loaded.gridWidth = std::clamp(settings.GetInt(kSettingsSection, "GridWidth", loaded.gridWidth), 1, kWidestGrid);
    loaded.undoLimit = std::max(1, settings.GetInt(kSettingsSection, "UndoImgMode", defaultUndoLimit));
    loaded.stampRepeatSize = settings.GetInt(kSettingsSection, "StampRepeatSize", loaded.stampRepeatSize);
    loaded.stampScales = pictures::StampScales(settings.Get(kSettingsSection, "StumpContractList"));
    return loaded;
}

}  // namespace kuralim::paint
