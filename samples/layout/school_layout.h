#pragma once

#include <cstdint>
#include <vector>

#include "base/path.h"
#include "base/result.h"

namespace kuralim::samples {

inline constexpr std::int32_t kTeacherClassCode = 909;

struct SchoolMember {
    std::uint32_t userId = 0;
    std::int32_t classNumber = 0;  ///< Grade * 10000 + class * 100 + seat.
    Sjis name;
};

/// A small elementary school in one folder: the settings of all programs, a roster, boards and empty data folders.
///
/// Classes 101 and 102 have five pupils, 301 has forty and 601 ten; three teachers form class 909. Nobody has a
/// password. The boards are 全校 (short name B0001), 先生 (B0002) and one for each class, such as ３年１組 (B0005).
class SchoolLayout {
public:
    /// `mostPerClass` cuts every bigger class down to that many: a school that is loaded again and again, as by a
    /// fuzzer, gains nothing from the others but time.
    explicit SchoolLayout(Path root, int mostPerClass = kLargestClass);

    static constexpr int kLargestClass = 40;

    /// Makes the folders and files, for a server on `port` of this machine.
    Status Create(std::uint16_t port) const;
    /// Switches the seal function on and gives every board four stickers.
    Status OfferStickers() const;
    /// Copies the pictures and the list of countries that were built with the programs in `builtPrograms` into the
    /// program folder.
    Status InstallPictures(const Path& builtPrograms) const;
    /// The same for the sample stamps, which go into everyone's folder, and the graph papers.
    Status InstallPaintSamples(const Path& builtPrograms) const;
    /// Copies the top page, the templates and the pictures that a web site begins with into HTTPPath.
    Status InstallSite(const Path& builtPrograms) const;

    const Path& Root() const { return m_root; }
    /// The program folder (KURALIM_HOME) of the server and of every other program.
    Path Programs() const { return m_root / "programs"; }
    Path SystemFile() const { return Programs() / "NOTESYS.INI"; }
    Path ClientFile() const { return Programs() / "KRDESKCL.INI"; }
    Path KuralimPath() const { return m_root / "data"; }
    Path NetworkPath() const { return m_root / "share"; }
    Path HomePath() const { return m_root / "home"; }
    Path NoteDataPath() const { return m_root / "notes"; }
    Path SpoolPath() const { return m_root / "spool"; }
    Path LogDir() const { return m_root / "log"; }
    Path HTTPPath() const { return m_root / "www"; }
    Path MeiboDir() const { return m_root / "roster"; }
    /// Everyone's folder.
    Path ObjectLibPath() const { return m_root / "everyone"; }

    const std::vector<SchoolMember>& Members() const { return m_members; }
    /// `classNumber` must be in the roster.
    const SchoolMember& Member(std::int32_t classNumber) const;
    Path HomeFolder(std::int32_t classNumber) const;
    Path NoteFolder(std::int32_t classNumber) const;

private:
    Sjis SystemSettings(std::uint16_t port) const;
    Sjis ClientSettings(std::uint16_t port) const;
    Sjis RosterText() const;

    Path m_root;
    int m_schoolYear = 0;
    std::vector<SchoolMember> m_members;
};

}  // namespace kuralim::samples
