#pragma once

#include <QDialog>

#include "viewer/dialogs/thumbnail_strip.h"
#include "viewer/messages.h"

class QLineEdit;
class QVBoxLayout;

namespace kuralim::viewer {

/// Asks which page to go to. Pages count from 0.
class JumpDialog : public QDialog {
public:
    /// The result of `exec` when the reader wants the page before the last jump.
    static constexpr int kStepBack = 2;

    /// After QDialog::Accepted.
    virtual int ChosenPage() const = 0;

protected:
    explicit JumpDialog(QWidget* parent);

    enum class ButtonPlace { Below, AboveStrip };

    void AddButtons(bool canStepBack, ButtonPlace place);

    QVBoxLayout* m_layout;
};

/// By the page's number.
class CPageJumpDlg : public JumpDialog {
public:
    CPageJumpDlg(QWidget* parent, const CMessageCatalog& messages, int currentPage, int pageCount, bool canStepBack);

    int ChosenPage() const override { return Number() - 1; }
    void accept() override;

private:
    int Number() const;
    void SetNumber(int number);
    QWidget* MakeStepButton(const QString& name, const QString& picture, int step);

    const CMessageCatalog& m_messages;
    int m_currentPage;
    int m_pageCount;
    QLineEdit* m_number;
};

/// By the page's picture.
class CJumpListDlg : public JumpDialog {
public:
    CJumpListDlg(QWidget* parent, PageThumbnails& thumbnails, int currentPage, bool large, bool canStepBack);

    int ChosenPage() const override { return m_strip->currentIndex().row(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CPageThumbnailStrip* m_strip;
};

}  // namespace kuralim::viewer
