#include "roster/ui/workplace.h"

#include <QFileDialog>

#include "base/files.h"
#include "pictures/qt_text.h"

namespace kuralim::roster {

std::optional<Sjis> Workplace::OpenTextFile(QWidget* parent, Path& remembered) {
    constexpr std::size_t kLargestFile = 4 * 1024 * 1024;
    const QString chosen = QFileDialog::getOpenFileName(
        parent, "ファイルを開く", ToQtPath(remembered.empty() ? importFolder : remembered),
        "TXTファイル(.txt;.mib;.csv) (*.txt *.mib *.csv);;すべてのﾌｧｲﾙ (*)", nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    remembered = ToPath(chosen);
    importFolder = remembered.Parent();
    return Sjis::FromBytes(ReadFile(remembered, kLargestFile).ValueOr({}));
}

}  // namespace kuralim::roster
