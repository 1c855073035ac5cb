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
    /// The user has a password, which the server must check before the login is done; `session` holds the challenge.
    NeedsPassword,
    NameInUse,  ///< The user is logged in on another computer, and this connection has no user.
    UnknownUser,
    PasswordUnset,  ///< A teacher who has no password yet, which is set first on the server's own PC.
    Unavailable,    ///< The server lets nobody in as the user until someone mends its files.
    Failed,
};

// Unless the user is unknown or the exchange failed, each has filled `session` but for the class name.
LoginReply LoginBySeat(ServerLink& link, int loginNumber, Session& session);
LoginReply LoginByUserId(ServerLink& link, const Sjis& userId, Session& session);

/// The user that a login reply names; nothing when it lacks a usable user id.
std::optional<Session> ParseLoginReply(const ServerReply& reply);

/// Grade * 10000 + class * 100 + seat.
int LoginNumber(int grade, int classNumber, int seat);

/// Sets the class name of `session`. False when the server does not list the class.
bool FetchClassName(ServerLink& link, Session& session);

/// Whether the logged-in user has a password. Nothing when the server did not say.
std::optional<bool> HasPassword(ServerLink& link);

enum class Proof {
    Accepted,  ///< The user is logged in.
    Wrong,
    /// Too many proofs for the user wait at once, as when someone guesses: this one was not checked.
    Busy,
    NameInUse,  ///< The user is logged in elsewhere, which the server tells only after the right password.
    Unavailable,
    /// The teacher's password was removed meanwhile; without one a teacher gets in only on the server's own PC.
    PasswordUnset,
    Failed,
};

/// Shows the server that the user knows `typed`, the password as typed (empty for none), for the member whom the
/// login named or has logged in. Uses `challenge` when there is one, and empties it; else asks for a new one. The
/// password itself never goes on the wire. A teacher in charge of a pupil's class may type their own for the pupil.
/// While the server makes a guess wait, the windows are still drawn, but take no input.
Proof ProvePassword(ServerLink& link, const Sjis& typed, Sjis& challenge);

/// The key of the class that the teachers form; empty when the server did not say.
Sjis FetchTeacherClass(ServerLink& link);

/// LOGIN.DAT on the note disk; empty when no drive is set.
Path NoteDiskSessionFile(const DeskSettings& settings);

}  // namespace kuralim::client
