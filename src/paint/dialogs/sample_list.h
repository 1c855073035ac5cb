#pragma once

#include <QListWidget>
#include <functional>
#include <optional>

#include "paint/dialogs/option_lists.h"

namespace kuralim::paint {

/// A list whose items show what choosing them would draw.
class SampleList : public QListWidget {
public:
    /// Draws the sample of an item's numbers into its cell, in the colour of the painter's pen.
    using Sampler = std::function<void(QPainter& painter, const QRect& cell, const Numbers& numbers)>;

    SampleList(const QString& name, Sampler sampler);

    /// Its text, which only screen readers and Select see, is the numbers joined by commas.
    QListWidgetItem& Add(const Numbers& numbers, int height = 0);
    void AddAll(const std::vector<Numbers>& records);
    /// Selects the first item whose text begins with that of `numbers`; false when there is none.
    bool Select(const Numbers& numbers);
    std::optional<Numbers> Selected() const;
};

// The samplers.
void SampleLineWidth(QPainter& painter, const QRect& cell, const Numbers& width);
void SampleEraser(QPainter& painter, const QRect& cell, const Numbers& size);
/// Width, head length and head angle.
void SampleArrow(QPainter& painter, const QRect& cell, const Numbers& arrow);
void SampleMarkKind(QPainter& painter, const QRect& cell, const Numbers& kind);
void SampleScale(QPainter& painter, const QRect& cell, const Numbers& numbers);
/// The kind, counted from 0.
void SampleSpray(QPainter& painter, const QRect& cell, const Numbers& kind);
/// "あ" in the painter's font, in the middle of the cell.
void SampleLetter(QPainter& painter, const QRect& cell);

}  // namespace kuralim::paint
