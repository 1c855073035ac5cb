#include "editor/core/window/command_set.h"

#include <QAction>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMenu>
#include <algorithm>

namespace kuralim::editor {

using enum Command;

CommandSet::CommandSet(const Environment& environment, QWidget& owner)
    : m_owner(owner), m_level(MenuLevel(environment)) {
    BuildMenu();
    RemoveDisallowedItems(environment);
}

void CommandSet::BuildMenu() {
    m_menuItems = {
        {SizeMenu, {SizeNormal, SizeSlightlyLarge, SizeLarge, SizeVeryLarge, SymbolPalette}},
        {StyleMenu, {StyleNormal, StyleBold, StyleItalic, StyleBoldItalic, TextColour}},
        {CopyMenu, {Cut, Copy, ViewClipboard, Paste}},
        {JumpMenu, {AttachJump, RemoveJump, JumpColour, ChangePage, HideJumpTargets}},
        {MediaMenu,
         {BackgroundPicture, BackgroundMusic, std::nullopt, InsertText, InsertPicture, InsertSound, InsertVideo,
          InsertObject}},
        {FolderMenu, {PutInMyFolder, PutInSharedFolder, std::nullopt, OrganiseMyFolder, OrganiseSharedFolder}},
        {OtherMenu, {NoteTitle, BackgroundColour, StandardTextColour, AddNote, PageOrder, VerticalWriting}},
        {ToolsMenu,
         {ColourPalette, LineWidth, EraserSize, Arrow, ScaleLine, Spray, ToolPaletteMenu, ColourPaletteMenu}},
        {ToolPaletteMenu, {ToolPaletteUpperRight, ToolPaletteLowerRight, ToolPaletteUpperLeft, ToolPaletteLowerLeft}},
        {ColourPaletteMenu,
         {ColourPaletteUpperRight, ColourPaletteLowerRight, ColourPaletteUpperLeft, ColourPaletteLowerLeft}},
    };
}

void CommandSet::RemoveDisallowedItems(const Environment& environment) {
    const DeskSettings::Editer& allowed = environment.desk.AtStart().editer;
    const auto allow = [this](bool allowed, std::initializer_list<Command> items) {
        for (const Command item : items) {
            Action(item).setVisible(allowed);
        }
        return allowed;
    };
    allow(allowed.jumpMessage, {HideJumpTargets});
    allow(allowed.noteMerge, {AddNote});
    allow(allowed.inlineEtcObj, {InsertObject});
    allow(allowed.directJump, {ChangePage});
    allow(allowed.changeTextColor, {TextColour});
    allow(allowed.textInport, {InsertText});
    allow(allowed.clipboardView, {ViewClipboard});
    allow(!environment.paths.SharedFolder.empty(), {PutInSharedFolder, OrganiseSharedFolder});
    m_hasMedia |= allow(allowed.inlineImage, {InsertPicture});
    m_hasMedia |= allow(allowed.inlineSound, {InsertSound, InsertVideo});
    m_hasMedia |= allow(allowed.backgroundMusic, {BackgroundMusic});
    if (!m_hasMedia) {
        Action(BackgroundPicture).setText("バックに絵・写真を入れよう");
        std::vector<std::optional<Command>>& other = m_menuItems[OtherMenu];
        other.insert(std::ranges::find(other, StandardTextColour), BackgroundPicture);
    }

    m_symbols = allowed.Symbols(environment.identity.Grade());
    allow(!m_symbols.empty(), {SymbolPalette});
}

QAction& CommandSet::Action(Command command) {
    QAction*& action = m_actions[command];
    if (!action) {
        action = new QAction(CommandText(command, m_level), &m_owner);
        action->setEnabled(false);
        QObject::connect(action, &QAction::triggered, &m_owner, [this, command] { Run(command); });
    }
    return *action;
}

QMenu& CommandSet::Menu(Command opener) {
    QMenu*& menu = m_menus[opener];
    if (menu) {
        return *menu;
    }
    // Made when first shown: menus are widgets, and making them all would hold up the start.
    menu = new QMenu(CommandText(opener, m_level), &m_owner);
    for (const std::optional<Command> item : m_menuItems[opener]) {
        if (!item) {
            menu->addSeparator();
        } else if (m_menuItems.contains(*item)) {
            menu->addMenu(&Menu(*item));
        } else {
            menu->addAction(&Action(*item));
        }
    }
    return *menu;
}

void CommandSet::Bind(Command command, std::function<void()> handler) {
    m_handlers[command] = std::move(handler);
    Action(command).setEnabled(true);
}

void CommandSet::Run(Command command) const {
    if (const auto handler = m_handlers.find(command); handler != m_handlers.end()) {
        QGuiApplication::inputMethod()->commit();  // Text being composed belongs to the page as it is now.
        handler->second();
    }
}

void CommandSet::SetEnabled(Command command, bool enabled) {
    Action(command).setEnabled(enabled && m_handlers.contains(command));
}

bool CommandSet::IsEnabled(Command command) {
    return Action(command).isEnabled();
}

void CommandSet::SetChecked(Command command, bool checked) {
    Action(command).setCheckable(true);
    Action(command).setChecked(checked);
}

void CommandSet::SetSwitched(Command command, bool switched) {
    Action(command).setText(CommandText(command, m_level, switched));
}

}  // namespace kuralim::editor
