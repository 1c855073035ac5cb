#pragma once

#include <QString>

#include "editor/start/environment.h"

namespace kuralim::editor {

/// What the tool bars, their menus and the shortcuts ask for.
enum class Command {
    Write,
    Draw,
    Read,
    Undo,
    NewPage,
    DiscardPage,
    PreviousPage,
    NextPage,
    End,
    SelectAll,

    SizeMenu,
    SizeNormal,
    SizeSlightlyLarge,
    SizeLarge,
    SizeVeryLarge,
    SymbolPalette,

    StyleMenu,
    StyleNormal,
    StyleBold,
    StyleItalic,
    StyleBoldItalic,
    TextColour,

    CopyMenu,
    Cut,
    Copy,
    ViewClipboard,
    Paste,

    JumpMenu,
    AttachJump,
    RemoveJump,
    JumpColour,
    ChangePage,
    HideJumpTargets,

    MediaMenu,
    BackgroundPicture,
    BackgroundMusic,
    InsertText,
    InsertPicture,
    InsertSound,
    InsertVideo,
    InsertObject,

    FolderMenu,
    PutInMyFolder,
    PutInSharedFolder,
    OrganiseMyFolder,
    OrganiseSharedFolder,

    OtherMenu,
    NoteTitle,
    BackgroundColour,
    StandardTextColour,
    AddNote,
    PageOrder,
    VerticalWriting,

    ToolsMenu,
    ColourPalette,
    LineWidth,
    EraserSize,
    Arrow,
    ScaleLine,
    Spray,
    ToolPaletteMenu,
    ToolPaletteUpperRight,
    ToolPaletteLowerRight,
    ToolPaletteUpperLeft,
    ToolPaletteLowerLeft,
    ColourPaletteMenu,
    ColourPaletteUpperRight,
    ColourPaletteLowerRight,
    ColourPaletteUpperLeft,
    ColourPaletteLowerLeft,
};

/// Menus follow the user's level only with the setting MenuDispChange; without it nobody gets the hiragana ones.
WordingLevel MenuLevel(const Environment& environment);

/// `switched` asks for the text that takes a command back: horizontal writing, removing the music, hiding the palette.
QString CommandText(Command command, WordingLevel level, bool switched = false);

}  // namespace kuralim::editor
