#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/sjis.h"

namespace kuralim::server {

/// Slows down the guessing of passwords without letting guesses hold the member who knows the password.
///
/// A proof is counted against keys that depend on where it comes from. From a place the member is known at (the
/// server's own PC, or a PC where the member proved the password before) it counts only against that member and place,
/// so guesses from elsewhere never slow it. From anywhere else it counts against the member's tries from unknown
/// places, against the member's tries from its address and against those from its PC (address and PC name). Once a key
/// has `freeTries` wrong tries, a proof waits `firstWait` after the key's last try, twice as long for each try after
/// that, but never more than `longestWait` from its own arrival: proofs do not queue behind each other, so the right
/// one gets in within that time however many guess. A right proof is never a try: it starts afresh the keys of its
/// place, address and PC, and takes back its own try from the member's count from unknown places, which others may be
/// running up; so a member who knows the password waits at no new PC unless others guess. A key is forgotten when it
/// has been quiet for `forgetAfter`.
///
/// A PC that has guessed wrong for more than `freeMembers` members, or an address for more than
/// `freeMembersPerAddress`, makes its proofs for further members wait the same way, so that trying one password on a
/// whole class is slow too; a member whose proof from there was right is struck off. Behind address translation a
/// classroom is one address, so the PC is what tells one pupil from the class; the address's count is the backstop
/// against a caller who names a new PC for each proof.
///
/// Only a bounded number of proofs wait: one per PC and member (the server's PC is one, whatever names it gives),
/// `waitingPerPc` per PC, `waitingPerAddressAndMember` and `waitingPerAddress` per address, and `waitingPerMember` per
/// member from unknown places. The rest are refused at once, unchecked; but when one of the last three bounds is
/// reached, a proof that has guessed less takes the place of the waiting one in that bound that has guessed most, which
/// is refused at the end of its wait. How much a proof has guessed is the sum of the member's wrong tries from its
/// address and from its PC, so a member at a new PC gives way neither to guessers at other addresses nor to one at
/// another PC of the same address. A caller who names a new PC for each proof has guessed as little as the member at a
/// new PC, and so can keep the member out of that address's places, though not out of known places or other
/// addresses. Behind one address a PC is only the name it gives, so a caller who gives the name of a PC where the
/// member is known guesses at that place, and holds the member there the same way; the server's PC stays free.
///
/// The waiting happens on the caller's thread and holds no lock; the caller's `Sleeper` ends it when the connection
/// closes, so no thread waits for a caller who has gone.
class LoginThrottle {
public:
    struct Timing {
        int freeTries = 5;
        std::chrono::milliseconds firstWait{1000};
        std::chrono::milliseconds longestWait{60000};
        std::chrono::milliseconds forgetAfter{15 * 60000};
        int freeMembers = 8;
        int freeMembersPerAddress = 32;
        int waitingPerPc = 8;
        int waitingPerAddressAndMember = 4;
        int waitingPerAddress = 64;
        int waitingPerMember = 16;
    };
    /// Milliseconds that never jump back.
    using TimeSource = std::function<std::int64_t()>;
    /// Waits for the time given; false when the caller has gone or the server stops meanwhile.
    using Sleeper = std::function<bool(std::chrono::milliseconds)>;

    LoginThrottle(Timing timing, TimeSource now);

    /// Who offers a proof, and for whom.
    struct Caller {
        Sjis member;
        Sjis address;
        /// Names a place where the member is known; empty for any other.
        Sjis knownPlace;
        /// The name the PC gave; with the address it tells the PCs behind one address apart.
        Sjis pcName;
    };
    /// Someone whose own password is a right proof for the member too, and the key such tries count against.
    struct Voucher {
        Sjis key;
        Sjis password;
    };
    /// The member's own password, read once the try's turn has come, and those who may vouch for the member, read only
    /// when the member's own password was not the proof: most logins are a pupil's own, and each voucher is a file.
    struct Passwords {
        Sjis own;
        std::function<std::vector<Voucher>()> vouchers;
    };
    /// `Busy`: too many proofs wait already, and this one was not checked. `Gone`: the caller left while it waited.
    enum class Proof { Own, Vouched, Wrong, Busy, Gone };
    /// Checks a proof, once its turn has come, against the member's own password, and failing that against the
    /// vouchers'. A voucher whose key is over its limit is not tried until its wait is over, and nobody waits for it: a
    /// class's typos must not hold the class, and a guess at the voucher's password meanwhile learns nothing.
    Proof check(const Caller& caller, const std::function<Passwords()>& passwords,
                const std::function<bool(const Sjis& password)>& proves, const Sleeper& sleep);

private:
    /// A PC, which behind one address is only the name it gives.
    struct Pc {
        Sjis address;
        Sjis name;
        auto operator<=>(const Pc&) const = default;
    };
    struct Address {
        Sjis address;
        auto operator<=>(const Address&) const = default;
    };
    /// A member at a place where the member is known.
    struct AtKnownPlace {
        Sjis member;
        Sjis place;
        auto operator<=>(const AtKnownPlace&) const = default;
    };
    struct AtAddress {
        Sjis member;
        Sjis address;
        auto operator<=>(const AtAddress&) const = default;
    };
    struct AtPc {
        Sjis member;
        Pc pc;
        auto operator<=>(const AtPc&) const = default;
    };
    /// A member from anywhere it is not known: the count that guessers run up, and the member's bound of waiting
    /// proofs.
    struct FromUnknownPlaces {
        Sjis member;
        auto operator<=>(const FromUnknownPlaces&) const = default;
    };
    /// Tries at a voucher's password through the members it vouches for.
    struct ByVoucher {
        Sjis key;
        auto operator<=>(const ByVoucher&) const = default;
    };

    /// What wrong tries are counted against.
    using TryKey = std::variant<AtKnownPlace, AtAddress, AtPc, FromUnknownPlaces, ByVoucher>;
    /// Who has guessed at many members.
    using SpreadKey = std::variant<Pc, Address>;
    /// What waiting proofs are bounded by.
    using WaitKey = std::variant<Pc, Address, AtKnownPlace, AtAddress, AtPc, FromUnknownPlaces>;

    struct Tries {
        int wrong = 0;
        std::int64_t last = 0;
    };
    /// The members guessed wrong for, with the time of the last guess.
    using Spread = std::map<Sjis, std::int64_t>;

    /// A proof waiting for a member from an unknown place; `dropped` once another took its place.
    struct Waiter {
        Caller caller;
        /// Its wait_keys, made before it was counted, so that counting it out takes no memory.
        std::vector<WaitKey> keys;
        bool dropped = false;
    };
    using Waiters = std::list<Waiter>;

    /// The keys that a right proof starts afresh.
    static std::vector<TryKey> own_keys(const Caller& caller);
    /// The keys that a proof counts against.
    static std::vector<TryKey> try_keys(const Caller& caller);
    static std::vector<SpreadKey> spread_keys(const Caller& caller);
    static std::vector<WaitKey> wait_keys(const Caller& caller);

    /// Waits for the proof's turn and counts its try; the answer when it must not be checked at all.
    std::optional<Proof> take_turn(const Caller& caller, const std::vector<TryKey>& keys, const Sleeper& sleep);
    /// When the proof may be checked, for each thing that slows it. Needs m_lock.
    std::int64_t ready_at(const Caller& caller, const std::vector<TryKey>& keys);
    std::int64_t wait_after(int wrong, int free) const;
    /// Needs m_lock.
    std::int64_t ready_at(const TryKey& key);
    /// When a proof for `member` may be checked, after the members guessed at under `key`, of which `free` cost
    /// nothing. Needs m_lock.
    std::int64_t spread_ready_at(const SpreadKey& key, const Sjis& member, int free);
    /// Needs m_lock.
    void forget_quiet(std::int64_t now);
    /// Whether the proof may wait, making room by dropping others when it has guessed less. Needs m_lock.
    bool may_wait(const Caller& caller);
    /// How much the caller's member was guessed at from its address and its PC. Needs m_lock.
    int guessed(const Caller& caller) const;
    /// The waiting proof that `shares` with the caller and has guessed most, if more than the caller. Needs m_lock.
    std::optional<Waiters::iterator> worst_waiter(const Caller& caller,
                                                  const std::function<bool(const Caller&)>& shares);
    /// Counts a waiting proof under each of its keys: under all, or under none where memory runs short. Needs m_lock.
    void count_in(const std::vector<WaitKey>& keys);
    /// Counts it out again, taking no memory, so that no throw leaves it counted. Needs m_lock.
    void count_out(std::span<const WaitKey> keys) noexcept;
    /// Takes a waiting proof out, and counts it out unless another took its place; whether one did. Needs m_lock.
    bool leave(const std::optional<Waiters::iterator>& waiter, const std::vector<WaitKey>& keys) noexcept;
    /// Needs m_lock.
    void count_try(const std::vector<TryKey>& keys);
    /// Counts a try for `key` if one may be made now; false, counting nothing, while it must wait.
    bool try_now(const TryKey& key);

    /// A right proof is no try: it takes its own back from every key, starts its place's keys afresh and strikes the
    /// member off the guessed.
    void proved(const Caller& caller, const std::vector<TryKey>& keys, const std::optional<TryKey>& voucher);
    /// A wrong proof from an unknown place adds the member to those its PC and address guessed at.
    void guessed_wrong(const Caller& caller);

    /// The vouchers tried, and the one whose password was the proof.
    struct VoucherTries {
        std::vector<TryKey> tried;
        std::optional<TryKey> proof;
    };
    VoucherTries try_vouchers(const Passwords& found, const std::function<bool(const Sjis& password)>& proves);
    /// The vouchers other than the proof were tried only for the time it takes, not guessed at.
    void untry(const VoucherTries& vouchers);

    const Timing m_timing;
    const TimeSource m_now;
    std::mutex m_lock;  ///< Guards the members below.
    std::map<TryKey, Tries> m_tries;
    std::map<SpreadKey, Spread> m_spread;
    std::map<WaitKey, int> m_waiting;
    Waiters m_waiters;
    std::int64_t m_lastSweep = 0;
};

}  // namespace kuralim::server
