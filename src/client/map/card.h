#pragma once

#include <QPoint>
#include <QSize>
#include <array>
#include <optional>

#include "client/databases/database.h"
#include "formats/map_label.h"

namespace kuralim::client {

/// The map's picture. Its pixels are the map units in which cards are placed.
inline constexpr QSize kMapSize{1565, 1112};

/// The nearest place that lies on the map.
QPoint OntoMap(QPoint place);

using BalloonLines = std::array<Sjis, 3>;

/// An entry as the information map shows it.
struct CInfoCard {
    explicit CInfoCard(CTagRecord entry) : record(std::move(entry)), number(NumberOf(record)) {}

    Sjis MakeLabel(const MapSettings& settings) const { return MakeLabelText(record, settings); }

    /// The kind, the author or else the keywords, and the date.
    BalloonLines Describe(bool showNames) const;

    CTagRecord record;
    EntryNumber number;
    Sjis label;
    bool bookmarked = false;
};

/// A child, which is a row in the list below its parent.
using CInfoCardRow = CInfoCard;

/// A parent, which has a place on the map.
struct CInfoMapCard : CInfoCard {
    /// `defaultPlace` stands in for each coordinate that the entry lacks.
    CInfoMapCard(CTagRecord entry, QPoint defaultPlace);

    bool HasStoredPosition() const;
    /// Whether the user may move it.
    bool IsOwned() const { return record.Number("OWNR") != 0; }
    bool IsMoved() const { return position != savedPosition; }

    /// The top left corner, counted from 0; the wire counts from 1.
    QPoint position;
    /// Where it lay before a move that the server does not know yet.
    QPoint savedPosition;
    /// Without the deleted ones, once they have been counted.
    int childCount;
};

}  // namespace kuralim::client
