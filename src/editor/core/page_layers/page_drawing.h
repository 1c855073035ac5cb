#pragma once

#include <QImage>

#include "editor/core/store/object_files.h"

namespace kuralim::editor {

/// What the document needs of the paint canvas: the picture under the page's text.
class PageDrawing {
public:
    virtual ~PageDrawing() = default;

    /// Shows `file`, tiled, or plain paper when there is none or it cannot be decoded. Clears the modified flag and
    /// keeps the undo pictures.
    virtual void LoadPicture(const Path& file, NoteColour paper) = 0;
    /// The page's size, RGB32.
    virtual const QImage& Image() const = 0;
    /// Whether the picture differs from its file.
    virtual bool IsModified() const = 0;
    /// Writes the picture as a BMP file, whole or not at all, and then clears the modified flag.
    virtual Status SavePicture(const Path& file) = 0;
    /// Covers the page with manuscript paper, which modifies the picture.
    virtual void MakeManuscriptPaper() = 0;
    /// Whether saving now would not disturb the user: no stroke is under way. What floats is saved where it lies,
    /// and goes on floating.
    virtual bool IsAtRest() const = 0;
    /// Puts a floating selection or stamp down.
    virtual void EndFloatingTool() = 0;

    virtual void PushUndo() = 0;
    virtual bool CanUndo() const = 0;
    /// Steps back, which modifies the picture.
    virtual void Undo() = 0;
    virtual void ClearUndo() = 0;
};

}  // namespace kuralim::editor
