#pragma once

#include <optional>

#include "client/shell/link/server_link.h"
#include "client/shell/state/session.h"

// The exchanges with the server that identify a user. Nothing here shows anything.
namespace kuralim::client {

enum class ServerVersion { Fits, TooOld, TooNew, NoAnswer };

ServerVersion CheckServerVersion(ServerLink& link);

enum class LoginReply {
    Accepted,
    NameInUse,  ///< The user is logged in on another computer, and this connection has no user.
    UnknownUser,
    Failed,
};

// With `Accepted` and `NameInUse`, each has filled `session` but for the class name and the password.
LoginReply LoginBySeat(ServerLink& link, int loginNumber, Session& session);
LoginReply LoginByUserId(ServerLink& link, const Sjis& userId, Session& session);

/// The user that a login reply names; nothing when it lacks a usable user id.
std::optional<Session> ParseLoginReply(const Sjis& reply);

/// Grade * 10000 + class * 100 + seat.
int LoginNumber(int grade, int classNumber, int seat);

/// Sets the class name of `session`. False when the server does not list the class.
bool FetchClassName(ServerLink& link, Session& session);

/// The user's encoded password, empty when there is none. Nothing when the server did not say.
std::optional<Sjis> FetchPassword(ServerLink& link);

/// The key of the class that the teachers form; empty when the server did not say.
Sjis FetchTeacherClass(ServerLink& link);

/// Whether a teacher's note disk, which stands in for a pupil's password, is in the drive. It never stands in for a
/// teacher's.
bool CheckTeacherDisk(const DeskSettings& settings, const Session& session, const Sjis& teacherClass);

/// LOGIN.DAT on the note disk; empty when no drive is set.
Path NoteDiskSessionFile(const DeskSettings& settings);

}  // namespace kuralim::client
