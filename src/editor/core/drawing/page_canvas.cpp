#include "editor/core/drawing/page_canvas.h"

#include <QPainter>

#include "desktop/look.h"
#include "editor/core/drawing/drawing_file.h"
#include "editor/messages/message_dialogs.h"
#include "pictures/drawing.h"

namespace kuralim::editor {

PageCanvas::PageCanvas(const Messages& messages, const DeskSettingsSource& settings)
    : m_messages(messages),
      m_settings(settings),
      m_drawing(paint::PaintOptions::ForEditor().size, QImage::Format_RGB32),
      m_tools(*this, paint::PaintOptions::ForEditor()) {
    m_drawing.fill(pictures::ToPixel(m_background));
}

void PageCanvas::Attach(QWidget& view, Links links) {
    m_view = &view;
    m_links = std::move(links);
    m_tools.Create();
}

bool PageCanvas::IsAtRest() const {
    return !m_tools.IsButtonHeld();
}

void PageCanvas::LoadPicture(const Path& file, NoteColour paper) {
    m_tools.EndFloatingTool();
    m_background = paper.Bgr();
    LoadDrawing(m_drawing, file, m_background);
    m_tools.SetModified(false);
}

Status PageCanvas::SavePicture(const Path& file) {
    const Status status = SaveDrawing(m_drawing, file, m_settings.Now().editer, m_tools.Colors().All());
    if (status) {
        m_tools.SetModified(false);
    }
    return status;
}

void PageCanvas::MakeManuscriptPaper() {
    m_tools.EndFloatingTool();
    QPainter painter(&m_drawing);
    desktop::DrawPicture(painter, "paint/manuscript_paper", m_drawing.rect());
    m_tools.SetModified(true);
}

void PageCanvas::ShowRangeHint() {
    CRangeHintDlg(m_messages, m_messages.Text(MessageId::DragRangeFirst)).Run();
}

}  // namespace kuralim::editor
