#pragma once

#include <QDialog>

#include "client/databases/list/database_changes.h"

class QGroupBox;
class QRadioButton;
class QVBoxLayout;

namespace kuralim::client {

/// Lets a teacher set switches of a database. `listRecord` takes every change that the server has accepted.
class SwitchDialog : public QDialog {
public:
    void accept() override;

protected:
    struct Choice {
        DatabaseSwitch which;
        QGroupBox* box;
        QRadioButton* on;
    };

    SwitchDialog(QWidget* parent, ServerLink& link, CTagRecord& listRecord, const QString& caption,
                 const QString& picture);

    enum class OnIs { First, Second };
    Choice AddChoice(DatabaseSwitch which, const QString& title, const QString& first, const QString& second, OnIs on);

private:
    ServerLink& m_link;
    CTagRecord& m_record;
    QVBoxLayout* m_boxes;
    std::vector<Choice> m_choices;
};

/// Names or keywords, and which screen comes first.
class CDisplayModeDlg : public SwitchDialog {
public:
    CDisplayModeDlg(QWidget* parent, ServerLink& link, CTagRecord& listRecord);
};

/// Whether entries may be added and changed, and their notes exchanged.
class CEditModeDlg : public SwitchDialog {
public:
    CEditModeDlg(QWidget* parent, ServerLink& link, CTagRecord& listRecord);
};

}  // namespace kuralim::client
