#pragma once

#include <QDialog>
#include <functional>

namespace kuralim::choosers {

/// Shows what the clipboard holds.
class CClipboardViewDlg : public QDialog {
public:
    /// Draws the clipboard's text into an area that begins at (0, 0); false when there is none.
    using TextPainter = std::function<bool(QPainter& painter, QSize area)>;

    /// Without `paintText` only pictures are shown. With it, text comes first unless `preferPictures` is set.
    explicit CClipboardViewDlg(QWidget* parent, const TextPainter& paintText = {}, bool preferPictures = false);

    void Run() { exec(); }
};

}  // namespace kuralim::choosers
