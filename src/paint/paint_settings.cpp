#include "paint/paint_settings.h"

#include <algorithm>

#include "formats/desk_settings.h"

namespace kuralim::paint {

PaintSettings PaintSettings::LoadSettings(const DeskSettings& settings, int defaultUndoLimit) {
    const DeskSettings::Editer& desk = settings.editer;
    return {.arrowDlgMode = desk.arrowDlgMode,
            .memLineDlgMode = desk.memLineDlgMode,
            .gridWidth = desk.gridWidth,
            .undoLimit = std::max(1, desk.undoImgMode.value_or(defaultUndoLimit)),
            .stampRepeatSize = desk.stampRepeatSize,
            .stampScales = pictures::StampScales(desk.stumpContractList)};
}

}  // namespace kuralim::paint
