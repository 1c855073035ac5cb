#pragma once

#include <QDialog>
#include <optional>

#include "base/files.h"
#include "paint/paint_host.h"
#include "paint/paint_options.h"

class QLabel;

namespace kuralim::paint {

/// Steps through the pictures in the folder GraphPath, each at its natural size.
class CGraphPaperDlg : public QDialog {
public:
    CGraphPaperDlg(PaintHost& host, const PaintOptions& options);

    /// Nothing when cancelled, when the folder holds no picture, or when it cannot be used, which the user is told.
    std::optional<Path> Run();

private:
    bool FillNames();
    bool IsOffered(const FileInfo& file) const;
    void ShowSheet(int index);

    PaintHost& m_host;
    bool m_offersBubbles;
    std::vector<FileInfo> m_sheets;
    int m_index = 0;
    QLabel* m_name;
    QLabel* m_preview;
    QPushButton* m_previous;
    QPushButton* m_next;
};

}  // namespace kuralim::paint
