#pragma once

#include <QWidget>

#include <vector>

#include "base/ini_text.h"

class QCheckBox;

namespace kuralim::desktop {
class EntryField;
}

// The pages of the other-settings sheet. Each is made from NOTESYS.INI and writes its own keys back.

namespace kuralim::gateway {

class RuleGroup;

class SettingsPage : public QWidget {
public:
    virtual void Write(IniText& system) const = 0;
};

/// One group of rules for other schools, and one for everybody else.
class RulePage : public SettingsPage {
public:
    void Write(IniText& system) const override;

protected:
    void SetGroups(RuleGroup* schools, RuleGroup* internet);

private:
    std::vector<RuleGroup*> m_groups;
};

class SndEnvDlg : public RulePage {
public:
    explicit SndEnvDlg(const IniText& system);
};

class RcvEnvDlg : public RulePage {
public:
    explicit RcvEnvDlg(const IniText& system);
};

class EtcEnvDlg : public SettingsPage {
public:
    explicit EtcEnvDlg(const IniText& system);
    void Write(IniText& system) const override;

private:
    QCheckBox* m_toClassBoard;
    QCheckBox* m_hideFamilyName;
    QCheckBox* m_hideGivenName;
    QCheckBox* m_refuseUntitled;
    desktop::EntryField* m_extensions;
};

class MinAddEnv : public SettingsPage {
public:
    explicit MinAddEnv(const IniText& system);
    void Write(IniText& system) const override;

private:
    void OnTakePart(bool ticked);
    void EnableControls();

    QCheckBox* m_takePart;
    QCheckBox* m_allSchools;
    std::vector<QCheckBox*> m_kinds;
};

}  // namespace kuralim::gateway
