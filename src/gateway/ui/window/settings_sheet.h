#pragma once

#include <QDialog>

#include <set>

#include "base/profile.h"

namespace kuralim::gateway {

class SettingsPage;

/// The rules and the special settings. Accepting it writes the pages that were looked at.
class OtherSettingsSheet : public QDialog {
public:
    OtherSettingsSheet(QWidget* parent, Profile system);
    void accept() override;

private:
    Profile m_system;
    std::set<const SettingsPage*> m_seen;
};

}  // namespace kuralim::gateway
