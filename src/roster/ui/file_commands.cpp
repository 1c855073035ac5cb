#include "roster/ui/file_commands.h"

#include <QFileDialog>

#include "base/files.h"
#include "base/format.h"
#include "pictures/qt_text.h"
#include "roster/core/editing/exchange.h"
#include "roster/ui/boxes.h"

namespace kuralim::roster {

void FileCommands::OnReadRosterFile() {
    while (const std::optional<Sjis> text = m_workplace.OpenTextFile(m_parent, m_file)) {
        if (const std::optional<std::vector<Seat>> seats = ImportRosterFile(*text)) {
            return m_roster.Import(*seats);
        }
    }
}

std::optional<std::vector<Seat>> FileCommands::ImportRosterFile(const Sjis& text) const {
    const QString question = "このファイルを名簿として読み込みます。\nよろしいですか？";
    const std::optional<CsvRoster> csv = m_file.HasExtension(".csv") ? CsvRoster::Parse(text) : std::nullopt;
    if (!csv) {
        return AskWithPreview(m_parent, question, PreviewOfSeatList(text)) ? std::optional(ReadSeatList(text))
                                                                           : std::nullopt;
    }
    const std::vector<Sjis> labels = csv->ClassLabels();
    std::optional<std::size_t> chosen = labels.empty() ? std::nullopt : std::optional<std::size_t>(0);
    if (chosen && csv->namesClasses) {
        chosen = ChoiceBox(m_parent, "クラスの選択",
                           "このファイルに、下記のクラスが検出されました。\n読み込むクラスを選択してください。", labels,
                           "やめる")
                     .Choose();
    }
    if (!chosen) {
        return std::nullopt;
    }
    const std::vector<Seat> seats = csv->SeatsOf(labels.at(*chosen));
    return AskWithPreview(m_parent, question, PreviewOfSeats(seats)) ? std::optional(seats) : std::nullopt;
}

void FileCommands::ExportRosterFile() {
    if (const std::optional<Path> file = AskExportFile()) {
        m_workplace.importFolder = file->Parent();
        if (const Status written = ReplaceFile(*file, ExportText(m_roster)); !written) {
            ReportWrite(m_parent, written);
        }
    }
}

std::optional<Path> FileCommands::AskExportFile() {
    const int classCode = m_roster.ClassCode();
    for (;;) {
        const Path proposed =
            m_file.empty() ? m_workplace.importFolder / Format("%d-%d.txt", classCode / 100, classCode % 100) : m_file;
        const QString chosen =
            QFileDialog::getSaveFileName(m_parent, "名前を付けて保存", ToQtPath(proposed),
                                         "TXTファイル(*.txt;*.mib) (*.txt *.mib);;すべてのﾌｧｲﾙ (*)", nullptr,
                                         QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty()) {
            return std::nullopt;
        }
        m_file = ToPath(chosen);
        if (m_file.Extension().size() <= 1) {
            m_file = m_file.WithExtension(".txt");
        }
        if (!Exists(m_file) ||
            desktop::AskQuestion(m_parent, "確認",
                                 ToQt(Format("%sファイルは既に存在します。\n上書きしますか？", m_file.Name())),
                                 "上書きする", "やめる")) {
            return m_file;
        }
    }
}

}  // namespace kuralim::roster
