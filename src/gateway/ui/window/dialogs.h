#pragma once

#include <QDialog>

#include "desktop/mascot_box.h"

class QLabel;

// The gateway's small dialogs, each in the middle of its parent's window.

namespace kuralim::gateway {

class CConfirmDlg : public desktop::MascotBox {
public:
    CConfirmDlg(QWidget* parent, const QString& text);
    bool Ask() { return Run() == desktop::kBoxOk; }
};

class CDeleteConfirmDlg : public CConfirmDlg {
public:
    CDeleteConfirmDlg(QWidget* parent, const QString& text);
};

class CLongConfirmDlg : public desktop::MascotBox {
public:
    CLongConfirmDlg(QWidget* parent, const QString& caption, const QString& text);
    bool Ask() { return Run() == desktop::kBoxOk; }
};

/// Closes by itself.
class CNoticeDlg : public desktop::MascotBox {
public:
    CNoticeDlg(QWidget* parent, const QString& text, bool succeeded);
};

/// Says what a long transfer is doing. Not modal, and the user cannot close it.
class CProgressDlg : public QDialog {
public:
    explicit CProgressDlg(QWidget* parent);
    /// Shows the dialog if it is hidden.
    void SetText(const QString& text);
    void reject() override {}

private:
    QLabel* m_text;
};

}  // namespace kuralim::gateway
