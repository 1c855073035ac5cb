#include "gateway/core/spool/spool_numbers.h"

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"

namespace kuralim::gateway {

std::vector<IntakeLine> ReadIntakeNote(const Path& note) {
    const Sjis text = ReadText(note).ValueOr({});
    if (!text.Contains(" ") && !text.Contains("\n")) {
        const Sjis set = text.Trimmed();
        return set.StartsWith("B") && set.Mid(1).IsDigits()
                   ? std::vector<IntakeLine>{{note.WithExtension(".NML").Name().Upper(), set}}
                   : std::vector<IntakeLine>();
    }
    std::vector<IntakeLine> lines;
    for (std::size_t start = 0, end = text.Find('\n'); end != Sjis::npos;
         start = end + 1, end = text.Find('\n', start)) {
        const Sjis line = text.Mid(start, end - start).TrimmedRight();
        if (const std::size_t space = line.FindLast(' '); space != Sjis::npos) {
            lines.push_back({line.Left(space).Upper(), line.Mid(space + 1)});
        }
    }
    return lines;
}

Sjis IntakeNoteLine(const Path& mail, const SpoolSet& set) {
    return mail.Name() + " " + set.Base().Name() + "\r\n";
}

SpoolNumbers::SpoolNumbers(const Transfer& transfer)
    : m_settings(transfer.settings), m_last(static_cast<std::int32_t>(transfer.clock.Now() % 10'000'000)) {}

Path SpoolNumbers::NewSpoolName() {
    // One listing of each folder, since a name that is missing costs a listing of its folder; the spool is locked,
    // so only this gateway adds names meanwhile, and it counts upwards.
    if (!m_taken) {
        m_taken.emplace();
        for (const Path& folder : {m_settings.FetchedFolder(), m_settings.logDir}) {
            for (const FileInfo& file : ListFiles(folder)) {
                m_taken->insert(file.name.Upper());
                // A mail that a killed intake's note names may have gone, and a new one must not take its name.
                for (const IntakeLine& line :
                     file.path.HasExtension(kIntakeExtension) && folder == m_settings.FetchedFolder()
                         ? ReadIntakeNote(file.path)
                         : std::vector<IntakeLine>()) {
                    m_taken->insert(line.mail);
                }
            }
        }
    }
    for (;;) {
        const Sjis stem = Format("B%07ld", ++m_last);
        // Nor the note that a killed intake may have left beside a mail of that name, nor a title file.
        if (!m_taken->contains(stem + ".NML") && !m_taken->contains(stem + ".TIT") &&
            !m_taken->contains(stem + ".SET")) {
            return (m_settings.FetchedFolder() / (stem + ".NML")).Known();
        }
    }
}

Result<ClaimedSet> SpoolNumbers::ClaimReceiveSet() {
    // As for NewSpoolName: one listing, since only this gateway adds sets and records meanwhile, and the server only
    // takes sets away. The header is still made only where there is none.
    if (!m_sets) {
        m_sets.emplace();
        for (const Path& folder : {m_settings.ReceiveFolder(), m_settings.logDir}) {
            for (const FileInfo& file : ListFiles(folder)) {
                m_sets->insert(folder == m_settings.logDir ? "LOG\\" + file.name.Upper() : file.name.Upper());
            }
        }
    }
    for (;;) {
        const SpoolSet set(m_settings.ReceiveFolder(), ++m_last);
        const Sjis stem = set.Base().Name().Upper();
        if (m_sets->contains("LOG\\" + stem + ".HDR") || m_sets->contains(stem + ".HDR") ||
            m_sets->contains(stem + ".Q") || m_sets->contains(stem + ".NTD")) {
            continue;
        }
        Result<File> header = File::Open(set.Header().Known(), File::Mode::CreateNew);
        if (!header && header.Error().IsExisting()) {
            continue;
        }
        if (!header) {
            return header.Error();
        }
        return ClaimedSet{set, std::move(*header)};
    }
}

}  // namespace kuralim::gateway
