#include "paint/tool_box.h"

#include <QGuiApplication>

#include "desktop/application.h"
#include "desktop/clipboard.h"
#include "desktop/metafile.h"
#include "paint/dialogs/choose_one_dialog.h"
#include "paint/dialogs/graph_paper_dialog.h"
#include "paint/dialogs/scanner_dialogs.h"
#include "paint/dialogs/text_entry_dialog.h"
#include "pictures/drawing.h"
#include "pictures/stamp_picture.h"

namespace kuralim::paint {
namespace {

using namespace pictures;

bool IsHeld(Qt::KeyboardModifier key) {
    return QGuiApplication::keyboardModifiers().testFlag(key);
}

}  // namespace

CPaintTool& ToolBox::Get(ToolId tool) {
    CPaintTool* const tools[kToolCount] = {
        &m_pencil, &m_eraser,       &m_selection, &m_line,          &m_rectangle,  &m_filledRectangle,
        &m_circle, &m_filledCircle, &m_ellipse,   &m_filledEllipse, &m_floodFill,  &m_stamp,
        &m_spray,  &m_arrow,        &m_text,      &m_numberLine,    &m_graphPaper,
    };
    return *tools[static_cast<int>(tool)];
}

QImage ToolBox::LoadPicture(const Path& file) const {
    const desktop::WaitCursor waiting;
    CStampPicture picture(
        m_board.host.Desk().Now().drawing.ddbLimit, [this] { m_board.host.ShowMessage(kStampTooLargeText); },
        desktop::RenderMetafile);
    return picture.Open(file) ? ToImage(picture.GetPicture()) : QImage();
}

bool ToolBox::TakeStampFromChooser() {
    const PictureChoice choice = m_board.host.ChoosePicture();
    switch (choice.kind) {
    case PictureChoice::Kind::File: return TakeStampFromFile(choice.file, true);
    case PictureChoice::Kind::Scanner:
        return TakeStamp(ToImage(TwainAcquire(*m_board.host.CanvasWidget().window(), m_board.host.Words().Level())));
    default: return false;
    }
}

bool ToolBox::TakeStampFromFile(const Path& file, bool mayTurn) {
    const bool keepSize = IsHeld(Qt::ShiftModifier);
    const bool turns = mayTurn && IsHeld(Qt::ControlModifier);
    const QImage image = LoadPicture(file);
    if (image.isNull()) {
        return false;
    }
    m_stamp.Setup(FloatingSource::Of(image), keepSize, turns ? ChooseTurn(image) : 0);
    return true;
}

int ToolBox::ChooseTurn(const QImage& image) const {
    if (!m_board.host.Desk().Now().editer.rotationDlg) {
        return CChooseOneDlg::kClockwise;
    }
    return CChooseOneDlg(m_board.host, image).Run();
}

bool ToolBox::TakeStampFromClipboard() {
    const auto metafile = desktop::Metafile::Open(desktop::ClipboardMetafile());
    if (!metafile) {
        return TakeStamp(desktop::ClipboardPicture());
    }
    const auto onWhite = [metafile](QSize size) {
        return To24BitDib(metafile->Render(size), {Transparency::Mode::Alpha}, kWhite);
    };
    m_stamp.Setup({metafile->Size(), onWhite}, IsHeld(Qt::ShiftModifier));
    return true;
}

bool ToolBox::TakeStamp(const QImage& image) {
    if (!image.isNull()) {
        m_stamp.Setup(FloatingSource::Of(image), IsHeld(Qt::ShiftModifier));
    }
    return !image.isNull();
}

bool ToolBox::TakeText(CColorPaletteDlg& palette) {
    const auto style = CTextEntryDlg(m_board.host, m_board.options, palette).Run(m_text.Style());
    if (style) {
        m_text.Setup(*style);
    }
    return style.has_value();
}

bool ToolBox::TakeGraphPaper() {
    const auto file = CGraphPaperDlg(m_board.host, m_board.options).Run();
    const QImage paper = file ? LoadPicture(*file) : QImage();
    if (!paper.isNull()) {
        m_graphPaper.Setup(paper);
    }
    return !paper.isNull();
}

}  // namespace kuralim::paint
