#pragma once

#include "base/path.h"

namespace kuralim {

inline constexpr char kSystemFileName[] = "NOTESYS.INI";

/// Where an administration program finds the school's files.
///
/// ADMINKIT.INI beside the program may name the server's settings folder in [System] EtcPath. It then also holds the
/// server's data folders as this computer reaches them. Otherwise the program runs in the settings folder itself.
struct AdminPaths {
    static AdminPaths Find(const Path& programFolder);

    /// A folder named in the path file, such as ("System", "KuralimPath") or ("Syslog", "LogDir").
    Path Folder(const Sjis& section, const Sjis& key, const Path& fallback = {}) const;
    /// Why there is no NOTESYS.INI to work on, for the administrator: ADMINKIT.INI is missing, or its EtcPath leads
    /// to no NOTESYS.INI. Empty when it is there. A program that is told this ends, and writes nothing: beside the
    /// program it would start a school of its own.
    Sjis MissingSchool() const;

    bool hasEtcPath = false;
    Path adminFile;   ///< ADMINKIT.INI beside the program.
    Path etcFolder;   ///< Holds NOTESYS.INI, the roster files, MINNAADR.INI and KRWEBGEN.INI.
    Path pathFile;    ///< ADMINKIT.INI with an EtcPath, else NOTESYS.INI.
    Path systemFile;  ///< NOTESYS.INI.
};

}  // namespace kuralim
