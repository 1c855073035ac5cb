#pragma once

#include "base/ini_text.h"
#include "base/path.h"
#include "base/result.h"
#include "client/shell/link/server_link.h"
#include "formats/desk_settings.h"

namespace kuralim::client {

/// Who is logged in.
struct Session {
    int grade = 0;
    int classNumber = 0;
    int seat = 0;
    Sjis classId;  ///< The three above as five digits.
    Sjis className;
    Sjis userName;
    Sjis userId;
    bool isTeacher = false;
    Sjis tel;  ///< The school's telephone number, which tells it from other schools.
    Sjis schoolName;
    Sjis displayClass;  ///< Whose boards and databases a teacher sees: "gcc", "g00" or "000".
    /// The server asked for the user's password and checked it.
    bool hasPassword = false;
    /// An automatic login let the user in.
    bool automatic = false;
    /// Sent with the request for the password, for the first proof; used once.
    Sjis challenge;
};

using SessionKeys = std::vector<IniText::Entry>;

/// Writes the user's identity and `further` keys into a session file, in TEMP or on a note disk.
Status WriteLoginDat(const Path& file, const Session& session, const SessionKeys& further);

/// Asks the server for the user's folders, as the session file in TEMP names them. Stops at the first it is not told.
SessionKeys FetchPaths(ServerLink& link, const DeskSettings& settings, const Session& session);

/// Leaves the screen size in the session file, for the editor and the viewer.
void SaveSizeMode(SizeMode mode);

}  // namespace kuralim::client
