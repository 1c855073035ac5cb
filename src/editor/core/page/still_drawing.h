#pragma once

#include "editor/core/page/page_drawing.h"

namespace kuralim::editor {

/// A page's drawing that is only shown, never drawn on.
class StillDrawing : public PageDrawing {
public:
    void LoadPicture(const Path& file, NoteColour paper) override;
    const QImage& Image() const override { return m_image; }
    bool IsModified() const override { return false; }
    Status SavePicture(const Path&) override { return Status::Error(ENOTSUP); }
    void MakeManuscriptPaper() override {}
    void EndFloatingTool() override {}
    void PushUndo() override {}
    bool CanUndo() const override { return false; }
    void Undo() override {}
    void ClearUndo() override {}

private:
    QImage m_image;
};

}  // namespace kuralim::editor
