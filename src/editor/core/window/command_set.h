#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "editor/core/window/command.h"

class QAction;
class QMenu;
class QWidget;

namespace kuralim::editor {

/// The editor's commands as actions, and the menus that hold those which the school's settings allow. A command stays
/// disabled until something is bound to it.
class CommandSet {
public:
    /// `owner` owns the menus and the actions.
    CommandSet(const Environment& environment, QWidget& owner);

    void Bind(Command command, std::function<void()> handler);
    /// Runs what is bound, whether or not the command is enabled.
    void Run(Command command) const;

    QAction& Action(Command command);
    /// The menu that a command such as `SizeMenu` opens.
    QMenu& Menu(Command opener);

    void SetEnabled(Command command, bool enabled);
    bool IsEnabled(Command command);
    void SetChecked(Command command, bool checked);
    /// Shows the text that takes the command back, or the usual one again.
    void SetSwitched(Command command, bool switched);

    /// Whether the school allows any pictures, sounds or music.
    bool HasMedia() const { return m_hasMedia; }
    /// The characters of the symbol palette for the user's grade; may be empty.
    const Sjis& Symbols() const { return m_symbols; }

private:
    /// Says what each menu holds; a gap is a separator.
    void BuildMenu();
    void RemoveDisallowedItems(const Environment& environment);

    QWidget& m_owner;
    WordingLevel m_level;
    std::map<Command, QAction*> m_actions;
    std::map<Command, QMenu*> m_menus;
    std::map<Command, std::vector<std::optional<Command>>> m_menuItems;
    std::map<Command, std::function<void()>> m_handlers;
    bool m_hasMedia = false;
    Sjis m_symbols;
};

}  // namespace kuralim::editor
