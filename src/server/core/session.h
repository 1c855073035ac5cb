#pragma once

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/file.h"
#include "server/core/connection.h"
#include "server/core/server.h"

namespace kuralim::server {

/// Protocol routines keep their established names, seen in the debug log (sendmsg, SendEOF); the rest is snake_case.
///
/// One client from connect to disconnect. Used by its own thread; others read its login under session_list_lock.
class session {
public:
    session(Server& shared, std::unique_ptr<Connection> connection);
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    ~session();

    /// Serves commands until the client logs out, the connection is lost or the server stops.
    void run(const CommandTable& commands);

    Server& server;
    Connection& connection() const { return *m_connection; }

    bool is_logged_in() const { return m_login.user != nullptr; }
    const LoggedInUser& login() const { return m_login; }
    /// Only while a user is logged in.
    user_record& user() const { return *m_login.user; }
    bool is_teacher() const { return is_logged_in() && user().teacher; }
    /// Whether the session is one of the callers that a command's row admits.
    bool may_call(Caller caller) const;
    /// The name of the caller's PC: what its login gave, the server's own name, or empty when it is not known.
    Sjis pc_name() const;
    /// A teacher who acts for the class in user().classValue.
    bool has_class_in_charge() const { return m_classInCharge; }
    void set_class_in_charge(bool inCharge) { m_classInCharge = inCharge; }
    Path home_folder() const { return server.config.home_folder(user().id); }
    /// CONTEXT.INI, which remembers the board and the database that the user read last.
    Profile context() const { return Profile(home_folder() / "CONTEXT.INI"); }

    /// The caller holds session_list_lock and has made sure that no other session has this user.
    void set_login(LoggedInUser login);
    /// A member who has a password, named by a login command and not yet proven. Its user is null when there is none.
    const LoggedInUser& named() const { return m_named; }
    void set_named(LoggedInUser named) { m_named = std::move(named); }
    /// A fresh challenge for the next proof; it replaces any earlier one.
    Sjis new_challenge();
    /// The challenge, which serves one proof only; empty when there is none.
    Sjis take_challenge() { return std::exchange(m_challenge, {}); }
    /// Lets the services save and drop what they keep for the user, and forgets the user.
    void release_user();
    /// release_user, with the event that goes with it.
    void session_end();

    /// What a service keeps for the logged-in user: made at first use, and dropped when the user leaves.
    template <class State>
    State& state() {
        std::shared_ptr<void>& slot = m_states[typeid(State)];
        if (!slot) {
            slot = std::make_shared<State>();
        }
        return *static_cast<State*>(slot.get());
    }
    /// The state if a service made it: for the user's leaving, which must not need memory.
    template <class State>
    State* made_state() noexcept {
        const auto found = m_states.find(typeid(State));
        return found == m_states.end() ? nullptr : static_cast<State*>(found->second.get());
    }

    /// Nothing when the connection is lost or the client sends "+++"; a line that has not come within `limit` ends the
    /// connection.
    std::optional<Command> recvmsg(std::optional<std::chrono::milliseconds> limit = {});
    /// One data frame as a text, all its bytes; nothing when the connection is lost or the frame is empty.
    std::optional<Sjis> read_text();
    /// Takes data frames up to "+++" and syncs the file; false when the connection is lost first. A failing disk shows
    /// in the file's Commit, and the frames are still taken.
    bool receive_file(FileReplacement& file);
    /// The same, traced in the debug log under the name of the command's handler; `sync` false leaves the sync to the
    /// caller, which has it done while its change waits for its turn to write.
    bool receive_file(FileReplacement& file, Trace category, const Sjis& handler, bool sync = true);

    /// "%03d %s\r\n"
    void sendmsg(int code, const Sjis& text);
    void send_ok();
    /// "030 OK", the time and the values.
    void reply_ok_count(std::uint32_t count);
    void reply_ok_count2(std::uint32_t first, std::uint32_t second);
    void reply_ok_text(const Sjis& text, std::uint32_t count);
    void writedata(const Sjis& payload) { m_connection->writedata(payload.View(), false); }
    /// One data frame, unless the record does not fit into one.
    void write_record(const TaggedRecord& record);
    void SendEOF();
    /// "030 OK", a data frame for each line, then "+++".
    void send_list(const std::vector<Sjis>& lines);
    /// The contents as data frames, then "+++".
    void send_contents(ByteView contents);
    void send_contents(const File& file);
    /// For a failure that the exchange has no reply for: a lost connection at least tells the client.
    void hang_up() { m_connection->killsocket(); }

    /// Completes a record's author, sender, date and school tags, and gives the author. The sender is always the
    /// logged-in user; the author is whoever FRMI or FRMB names, else that user.
    UserPtr build_note_header(TaggedRecord& record);

private:
    bool dispatch(const CommandTable& commands, const Command& command);
    /// Logs a command for others with where it came from and whether it was taken; refusals of the same command to
    /// the same address and user are counted into one record a minute.
    void note_for_others(const Command& command, bool taken);
    /// Tells the console of a command that ran out of memory and ended its session.
    void note_short_of_memory(int code) noexcept;
    /// Tells the console of a line that begins with no number.
    void note_unreadable(const Sjis& line);
    void send_line(const Sjis& line, const Sjis& shown);
    /// receive_file() without the sync.
    bool receive_frames(FileReplacement& file);
    UserPtr complete_author(TaggedRecord& record);

    std::unique_ptr<Connection> m_connection;
    LoggedInUser m_login;
    LoggedInUser m_named;
    Sjis m_challenge;
    bool m_classInCharge = false;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

/// Finds the member whom TOI, or else TOB, names, and sets TOI, TOB and TON. Null when there is none.
UserPtr build_recipients(const Roster& roster, TaggedRecord& record);

}  // namespace kuralim::server
