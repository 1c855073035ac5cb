#pragma once

#include <QDialog>

#include "formats/map_settings.h"

class QBoxLayout;

namespace kuralim::client {

/// "情報の表示方法": what the cards of a map say, and their size and colours.
class CInfoStyleDlg : public QDialog {
public:
    CInfoStyleDlg(QWidget* parent, const MapSettings& settings);

    /// As the controls stand.
    const MapSettings& GetRecord() const { return m_settings; }

private:
    QWidget* NewLabelGroup();
    QBoxLayout* NewLengthRow();
    QWidget* NewColourGroup(const QString& title, int& textColour, int& fillColour);

    MapSettings m_settings;
};

}  // namespace kuralim::client
