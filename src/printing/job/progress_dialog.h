#pragma once

#include <QDialog>

class QLabel;

namespace kuralim::printing {

/// Says what is being printed. Only its button ends it: not Enter, Escape or the close box.
class CPrintProgressDlg : public QDialog {
public:
    explicit CPrintProgressDlg(QWidget* owner);

    void ShowText(const QString& text);
    bool IsCancelled() const { return m_cancelled; }

    void reject() override {}

private:
    void OnCancelButton();

    QLabel* m_text;
    bool m_cancelled = false;
};

}  // namespace kuralim::printing
