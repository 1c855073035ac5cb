#pragma once

#include <QDialog>
#include <optional>

#include "editor/messages/messages.h"

class QCheckBox;
class QLineEdit;

namespace kuralim::editor {

class PageStepField;

/// As the page stores them.
struct NextPageSettings {
    int seconds = 0;     ///< Until the automatic jump; 0 for none.
    int targetPage = 0;  ///< From 1; 0 for the following page.
    bool hidden = false;
    bool turnsAfterMusic = false;

    bool operator==(const NextPageSettings&) const = default;
};

class CNextPageButtonDlg : public QDialog {
public:
    /// `currentPage` counts from 0.
    CNextPageButtonDlg(const Messages& messages, const NextPageSettings& settings, int currentPage, int pageCount);

    std::optional<NextPageSettings> Run();

private:
    void OnAutomaticJump(bool on);

    const Messages& m_messages;
    bool m_turnsAfterMusic;
    int m_followingPage;
    int m_pageCount;
    QCheckBox* m_automatic;
    QWidget* m_jumpFields;
    QLineEdit* m_seconds;
    PageStepField* m_target;
    QCheckBox* m_hide;
};

class CPrevPageButtonDlg : public QDialog {
public:
    CPrevPageButtonDlg(QWidget* parent, bool hidden);

    /// Whether the button is to be hidden.
    std::optional<bool> Run();

private:
    QCheckBox* m_hide;
};

}  // namespace kuralim::editor
