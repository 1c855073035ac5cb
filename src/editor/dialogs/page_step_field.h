#pragma once

#include <QWidget>

#include "base/sjis.h"

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::editor {

/// A number as a pupil may type it, in ASCII: the first comma of each kind becomes a period, and full-width characters
/// become half-width ones. With `digitsOnly` everything but digits is dropped.
Sjis NormalizeNumberInput(const Sjis& text, bool digitsOnly);

/// A field for a page number, with buttons for the first, the previous, the next and the last page.
class PageStepField : public QWidget {
public:
    explicit PageStepField(int lastPage);

    /// Shows the number, selected.
    void SetNumber(int page);
    /// As typed, so perhaps no page at all; 0 without a digit.
    int Number() const;
    bool HoldsAPage() const { return Number() >= 1 && Number() <= m_lastPage; }

private:
    void StepTo(int page);

    int m_lastPage;
    desktop::EntryField* m_field;
};

}  // namespace kuralim::editor
