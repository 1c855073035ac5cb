#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "client/databases/database.h"

// How the database screen and the information map call each other.
namespace kuralim::client {

struct ClientState;

/// What the database screen offers its map. All of it outlives the map.
struct MapHost {
    ClientState& state;
    OpenDatabase& database;
    /// Starts the viewer on an entry, reports the view and remembers the entry for an answer. A viewer or editor that
    /// is already running is brought forward instead, which gives false.
    std::function<bool(const CTagRecord& entry)> openInViewer;
    /// "さがす": the screen asks for the current entry, closes the map and shows its list.
    std::function<void()> showList;
    /// "終わり": ends the whole screen, unless an answer is still being written.
    std::function<void()> endScreen;
};

/// The information map, which fills the database screen below its title bar while it is open. The screen shows and
/// hides the widget. Escape ends the screen unless the map accepts the key.
class MapScreen : public QWidget {
public:
    using QWidget::QWidget;

    /// Loads the cards and makes that of `entry` current. False when the database is not open.
    virtual bool Open(EntryNumber entry) = 0;
    virtual void Close() = 0;
    /// Loads all cards again, as "全部" does.
    virtual void ShowAll() = 0;
    /// The row selected in the list of children, or else the current card.
    virtual std::optional<EntryNumber> CurrentEntry() const = 0;
    /// False while closing the window would lose work.
    virtual bool MayClose() { return true; }
};

/// Makes the map as a child of `parent`; null when it cannot be made.
using MapFactory = std::function<MapScreen*(QWidget* parent, const MapHost& host)>;

}  // namespace kuralim::client
