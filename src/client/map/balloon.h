#pragma once

#include <QTimer>
#include <QWidget>

#include "client/map/card.h"

namespace kuralim::client {

/// Three lines about the card on which the pointer rests. It never takes the focus.
class CInfoBalloonDlg : public QWidget {
public:
    CInfoBalloonDlg(QWidget* parent, bool showNames);

    /// The pointer is at `screenPoint`, over `card` or with null over none.
    void ShowFor(QPoint screenPoint, const CInfoCard* card);
    void HideBalloon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void FollowPointer();
    void Appear();
    bool ReachesScreenEdge() const;

    bool m_showNames;
    std::optional<EntryNumber> m_item;
    QStringList m_lines;
    QPoint m_point;
    bool m_pushedLeft = false;
    QTimer m_delay;
};

}  // namespace kuralim::client
