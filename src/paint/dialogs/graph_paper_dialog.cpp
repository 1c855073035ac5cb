#include "paint/dialogs/graph_paper_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "base/format.h"
#include "desktop/look.h"
#include "paint/paint_settings.h"
#include "pictures/qt_text.h"
#include "pictures/stamp_picture.h"

namespace kuralim::paint {
namespace {

using desktop::PictureButton;

constexpr QSize kPreviewSize(560, 340);

}  // namespace

CGraphPaperDlg::CGraphPaperDlg(PaintHost& host, const PaintOptions& options)
    : QDialog(host.CanvasWidget().window()),
      m_host(host),
      m_offersBubbles(options.offersBubbles),
      m_name(desktop::TextLabel({}, desktop::TextRole::Heading)),
      m_preview(new QLabel),
      m_previous(new PictureButton("←", "common/arrow_left", PictureButton::Layout::PictureOnly)),
      m_next(new PictureButton("→", "common/arrow_right", PictureButton::Layout::PictureOnly)) {
    setWindowTitle("どのグラフ用紙にする？");
    m_name->setMaximumWidth(kPreviewSize.width());
    m_preview->setStyleSheet("border: 2px solid " + desktop::colour::kLine.name());
    connect(m_previous, &QPushButton::clicked, this, [this] { ShowSheet(m_index - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowSheet(m_index + 1); });

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_name);
    layout->addWidget(m_preview);
    QBoxLayout* row = desktop::AddDialogButtons(*this, *layout, "決めた").row;
    for (QPushButton* button : {m_next, m_previous}) {
        button->setAutoDefault(false);
        row->insertWidget(0, button);
    }
}

std::optional<Path> CGraphPaperDlg::Run() {
    if (!FillNames()) {
        return std::nullopt;
    }
    ShowSheet(0);
    return exec() == Accepted && !m_sheets.empty() ? std::optional(m_sheets[m_index].path) : std::nullopt;
}

bool CGraphPaperDlg::FillNames() {
    const Path folder = m_host.Desk().Now().editer.graphPath;
    const auto refuse = [&](MessageId message) {
        m_host.ShowMessage(Format(m_host.Words().Text(message), folder));
        return false;
    };
    if (folder.empty()) {
        return refuse(MessageId::GraphPaperFolderUnset);
    }
    const auto entries = ListFolder(folder);
    if (!entries && !IsFile(folder)) {
        return refuse(entries.Error().IsNotFound() ? MessageId::GraphPaperFolderMissing
                                                   : MessageId::GraphPaperAccessDenied);
    }
    m_sheets = entries.ValueOr({});
    std::erase_if(m_sheets, [this](const FileInfo& file) { return !IsOffered(file); });
    return true;
}

bool CGraphPaperDlg::IsOffered(const FileInfo& file) const {
    const Sjis extension = file.isFolder ? Sjis() : file.path.Extension().Upper();
    if (extension == ".PNG") {
        return m_host.Desk().Now().editer.pngSelect;
    }
    return extension == ".BMP" || extension == ".JPG" || extension == ".JPEG" || extension == ".GIF" ||
           (extension == ".BUB" && m_offersBubbles);
}

void CGraphPaperDlg::ShowSheet(int index) {
    m_index = index;
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(index + 1 < std::ssize(m_sheets));
    QImage preview(kPreviewSize, QImage::Format_RGB32);
    preview.fill(Qt::white);
    if (!m_sheets.empty()) {
        const FileInfo& sheet = m_sheets[index];
        const QSize size = pictures::CStampPicture(m_host.Desk().Now().drawing.ddbLimit).Load(preview, sheet.path, {});
        const Sjis name = sheet.name.Upper();
        m_name->setText(ToQt(size.isEmpty() ? name : Format("%s(%d×%d)", name, size.width(), size.height())));
    }
    m_preview->setPixmap(QPixmap::fromImage(preview));
}

}  // namespace kuralim::paint
