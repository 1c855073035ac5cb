#pragma once

#include "formats/desk_settings.h"
#include "pictures/stamp_scales.h"

namespace kuralim::paint {

/// The section of KRDESKCL.INI that holds the paint keys, and that of KRWRITE.INI.
inline constexpr char kSettingsSection[] = "Editer";
inline constexpr char kOwnSection[] = "KRDESKEDIT";

struct ArrowStyle {
    int width = 3;
    int headLength = 30;
    /// In degrees, between the shaft and each barb.
    int headAngle = 25;

    bool operator==(const ArrowStyle&) const = default;
};

/// A line with scale marks.
struct ScaleMarkStyle {
    static constexpr int kOneSide = 1;
    static constexpr int kBothSides = 2;

    /// kOneSide, kBothSides, or anything else for the other side.
    int kind = kBothSides;
    int lineWidth = 3;
    int interval = 40;
    /// Every so many marks, from the first, is a major one.
    int majorEvery = 5;
    int markLength = 3;
    int markPenWidth = 3;
    int majorLength = 6;
    int majorPenWidth = 3;

    bool operator==(const ScaleMarkStyle&) const = default;
};

enum class SprayKind { Fine = 1, Medium = 2, Wide = 3 };

/// What the user has chosen in the option dialogs.
struct ToolChoices {
    int lineWidth = 3;
    int eraserSize = 18;
    ArrowStyle arrow;
    ScaleMarkStyle numberLine;
    SprayKind spray = SprayKind::Wide;
};

/// What the school has set; see docs/settings/paint.md.
struct PaintSettings {
    /// ArrowDlgMode: arrows take the line width, and length and angle are chosen apart.
    bool arrowDlgMode = false;
    /// MemLineDlgMode: number lines take the line width and have no major marks.
    bool memLineDlgMode = false;
    int gridWidth = 10;
    int undoLimit = 10;
    /// A stamp with a side this long is placed only once.
    int stampRepeatSize = 100;
    pictures::StampScales stampScales{Sjis()};

    static PaintSettings LoadSettings(const DeskSettings& settings, int defaultUndoLimit);
};

}  // namespace kuralim::paint
