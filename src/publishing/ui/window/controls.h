#pragma once

#include <QGroupBox>
#include <functional>

#include "publishing/core/settings/privacy.h"

class QCheckBox;
class QPushButton;

namespace kuralim::publishing {

void Warn(QWidget* parent, const Sjis& message);

/// A picture button that Enter does not press in place of the dialog's default.
QPushButton* ActionButton(const QString& text, const QString& picture, std::function<void()> action);

/// The two boxes by which a teacher hides surnames and given names.
class NameBoxes : public QGroupBox {
public:
    NameBoxes(const QString& title, Privacy privacy);

    Privacy Value() const;

private:
    QCheckBox* m_hideSurname;
    QCheckBox* m_hideGivenName;
};

}  // namespace kuralim::publishing
