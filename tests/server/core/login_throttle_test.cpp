#include "server/core/login_throttle.h"

#include <gmock/gmock.h>

#include <new>
#include <random>

#include "base/format.h"
#include "kit/failing_memory.h"

namespace kuralim::server {
namespace {

using namespace testing;
using Caller = LoginThrottle::Caller;
using Proof = LoginThrottle::Proof;

/// The throttle's clock, which moves only as far as the proofs wait.
class FakeTime {
public:
    LoginThrottle Throttle(LoginThrottle::Timing timing = {}) {
        return LoginThrottle(timing, [this] { return now; });
    }
    /// Notes each wait in `waits`; `meanwhile` stands for the others who come while the proof waits.
    LoginThrottle::Sleeper Sleeper(std::vector<std::int64_t>& waits, const std::function<void()>& meanwhile = {}) {
        return [this, &waits, meanwhile](std::chrono::milliseconds wait) {
            waits.push_back(wait.count());
            if (meanwhile) {
                meanwhile();
            }
            now += wait.count();
            return true;
        };
    }
    /// A proof of "right" or of anything else, whose waits go to `waits`.
    Proof Offer(LoginThrottle& throttle, const Caller& caller, const Sjis& typed,
                const std::function<void()>& meanwhile = {}) {
        return throttle.check(
            caller,
            [] {
                return LoginThrottle::Passwords{"right", {}};
            },
            [&](const Sjis& password) { return password == typed; }, Sleeper(waits, meanwhile));
    }

    /// A wrong proof of each of `guessers`, each while the ones before it wait, and `meanwhile` while they all wait;
    /// gives their answers.
    std::vector<Proof> OfferWhileWaiting(LoginThrottle& throttle, const std::vector<Caller>& guessers,
                                         const std::function<void()>& meanwhile) {
        std::vector<Proof> proofs(guessers.size(), Proof::Own);
        std::function<void(std::size_t)> hold = [&](std::size_t held) {
            if (held == guessers.size()) {
                meanwhile();
                return;
            }
            proofs[held] = Offer(throttle, guessers[held], "wrong", [&] { hold(held + 1); });
        };
        hold(0);
        return proofs;
    }

    std::int64_t now = 1000000;
    std::vector<std::int64_t> waits;
};

Caller Unknown(const Sjis& member, const Sjis& address) {
    return {member, address, {}};
}

TEST(LoginThrottle, AfterFiveWrongTriesEachWaitsTwiceAsLongUpToAMinute) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    for (int i = 0; i < 13; ++i) {
        ASSERT_EQ(time.Offer(throttle, Unknown("U1", "A1"), "wrong"), Proof::Wrong);
    }
    EXPECT_THAT(time.waits, ElementsAre(1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000));

    time.waits.clear();
    time.Offer(throttle, Unknown("U2", "A2"), "wrong");
    EXPECT_THAT(time.waits, IsEmpty()) << "another member from another PC";
    time.Offer(throttle, Unknown("U1", "A3"), "wrong");
    EXPECT_THAT(time.waits, ElementsAre(60000)) << "the member from another PC that is not known";

    EXPECT_EQ(time.Offer(throttle, Unknown("U1", "A3"), "right"), Proof::Own);
    time.waits.clear();
    time.Offer(throttle, Unknown("U1", "A4"), "wrong");
    EXPECT_THAT(time.waits, ElementsAre(60000)) << "a right proof does not let the guessers start afresh";

    time.waits.clear();
    time.now += 15 * 60000;
    time.Offer(throttle, Unknown("U1", "A1"), "wrong");
    time.Offer(throttle, Unknown("U3", "A1"), "wrong");
    EXPECT_THAT(time.waits, IsEmpty()) << "a quarter of an hour's quiet forgets";
}

// A right proof is no try: a member who knows the password waits at no new PC however many she uses, by her own
// password or a voucher's, and the guessers' count from unknown places is what it was.
TEST(LoginThrottle, ARightProofAtEveryNewPcWaitsForNothingAndLeavesTheGuessersCount) {
    const LoginThrottle::Passwords passwords = {"right", [] {
                                                    return std::vector<LoginThrottle::Voucher>{{"V1", "teacher"}};
                                                }};
    for (const Sjis& typed : {Sjis("right"), Sjis("teacher")}) {
        FakeTime time;
        LoginThrottle throttle = time.Throttle();
        const auto offer = [&](const Caller& caller, const Sjis& password) {
            return throttle.check(
                caller, [&] { return passwords; }, [&](const Sjis& each) { return each == password; },
                time.Sleeper(time.waits));
        };
        for (int guess = 0; guess < 3; ++guess) {
            offer(Unknown("U1", "GUESSER"), "wrong");
        }
        for (int pc = 1; pc <= 20; ++pc) {
            EXPECT_NE(offer(Unknown("U1", Format("A%d", pc)), typed), Proof::Wrong) << typed << " at PC " << pc;
            time.now += 1000;
        }
        EXPECT_THAT(time.waits, IsEmpty()) << typed;
        offer(Unknown("U1", "GUESSER"), "wrong");
        offer(Unknown("U1", "ELSEWHERE"), "wrong");
        EXPECT_THAT(time.waits, IsEmpty()) << typed << ": the fourth and fifth guess";
        offer(Unknown("U1", "ELSEWHERE 2"), "wrong");
        EXPECT_THAT(time.waits, ElementsAre(1000)) << typed << ": the sixth guess waits";
    }
}

// However many guess meanwhile, the right proof is checked a minute after it came at the latest, and guesses from
// unknown places do not slow the member at the server's PC or at a PC where the password was proved before.
TEST(LoginThrottle, GuessesElsewhereNeitherPushBackNorHoldTheRightProof) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    for (int i = 0; i < 12; ++i) {
        time.Offer(throttle, Unknown("U1", "A1"), "wrong");
    }
    time.waits.clear();
    std::vector<std::int64_t> guessersWaits;
    const Proof right = time.Offer(throttle, Unknown("U1", "A99"), "right", [&] {
        FakeTime& clock = time;
        for (int guesser = 2; guesser <= 11; ++guesser) {
            throttle.check(
                Unknown("U1", Format("A%d", guesser)),
                [] {
                    return LoginThrottle::Passwords{"right", {}};
                },
                [](const Sjis&) { return false; }, clock.Sleeper(guessersWaits));
        }
    });
    EXPECT_EQ(right, Proof::Own);
    EXPECT_THAT(time.waits, ElementsAre(60000)) << "one wait, which the guessers did not prolong";
    EXPECT_THAT(guessersWaits, Each(Le(60000)));

    for (int i = 0; i < 12; ++i) {
        time.Offer(throttle, Unknown("U1", "A1"), "wrong");
    }
    time.waits.clear();
    EXPECT_EQ(time.Offer(throttle, {"U1", "127.0.0.1", "*"}, "right"), Proof::Own);
    EXPECT_EQ(time.Offer(throttle, {"U1", "A5", "A5 PC05"}, "right"), Proof::Own);
    EXPECT_THAT(time.waits, IsEmpty());
    for (int i = 0; i < 6; ++i) {
        time.Offer(throttle, {"U1", "A5", "A5 PC05"}, "wrong");
    }
    EXPECT_THAT(time.waits, ElementsAre(1000)) << "guesses at a known place count there";
}

TEST(LoginThrottle, AProofWhoseCallerLeftIsDroppedUncheckedAndMakesRoom) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    for (int i = 0; i < 6; ++i) {
        time.Offer(throttle, Unknown("U1", "A1"), "wrong");
    }
    bool checked = false;
    const Proof gone = throttle.check(
        Unknown("U1", "A1"),
        [&] {
            checked = true;
            return LoginThrottle::Passwords{"right", {}};
        },
        [](const Sjis&) { return true; }, [](std::chrono::milliseconds) { return false; });
    EXPECT_EQ(gone, Proof::Gone);
    EXPECT_FALSE(checked);
    EXPECT_EQ(time.Offer(throttle, Unknown("U1", "A1"), "right"), Proof::Own) << "its place is free again";
}

/// A proof that runs out of memory at any step, as it is counted in, while it waits, or as it is counted out, leaves
/// no place taken: the member's next proof at that PC is checked, not refused as one waiting already.
TEST(LoginThrottle, AProofThatRunsOutOfMemoryAtAnyStepLeavesItsPlaceFree) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        // Guessed often enough that the proof waits.
        for (int i = 0; i < 6; ++i) {
            time.Offer(throttle, Unknown("U1", "A1"), "wrong");
        }
        {
            const kit::FailingAllocations shortOfMemory(after);
            try {
                time.Offer(throttle, Unknown("U1", "A1"), "wrong");
            } catch (const std::bad_alloc&) {
                // Its session ends.
            }
            struck = shortOfMemory.Struck() ? 1 : 0;
        }
        ASSERT_EQ(time.Offer(throttle, Unknown("U1", "A1"), "right"), Proof::Own);
    }
}

// Proofs that wait are bounded: one per PC and member, eight per PC, four per address and member, sixty-four per
// address, sixteen per member from unknown places.
TEST(LoginThrottle, OnlySoManyProofsWaitTheRestAreRefusedUnchecked) {
    const auto many = [](int count, const std::function<Caller(int)>& each) {
        std::vector<Caller> callers;
        for (int i = 1; i <= count; ++i) {
            callers.push_back(each(i));
        }
        return callers;
    };
    const auto member = [](int i) { return Format("U%d", i); };
    const auto address = [](int i) { return Format("A%d", i); };
    const auto pc = [](int i) { return Format("PC%d", i); };
    struct Case {
        const char* name;
        std::vector<Caller> waiting;
        Caller next;
        bool refused;
    };
    const Case cases[] = {
        {"same address and member", {Unknown("U1", "A1")}, Unknown("U1", "A1"), true},
        {"another member from that address", {Unknown("U1", "A1")}, Unknown("U2", "A1"), false},
        {"eight from one PC", many(8, [&](int i) { return Unknown(member(i), "A1"); }), Unknown("U9", "A1"), true},
        {"eight from one PC, then another PC there",
         many(8, [&](int i) { return Unknown(member(i), "A1"); }),
         {"U9", "A1", {}, "PC2"},
         false},
        {"four for one member from one address",
         many(4,
              [&](int i) {
                  return Caller{"U1", "A1", {}, pc(i)};
              }),
         {"U1", "A1", {}, "PC5"},
         true},
        {"sixty-four from one address",
         many(64,
              [&](int i) {
                  return Caller{member(i), "A1", {}, pc(i / 8)};
              }),
         {"U65", "A1", {}, "PCX"},
         true},
        {"sixteen for one member", many(16, [&](int i) { return Unknown("U1", address(i)); }), Unknown("U1", "A17"),
         true},
        {"fifteen for one member", many(15, [&](int i) { return Unknown("U1", address(i)); }), Unknown("U1", "A17"),
         false},
        {"the server's PC under another name",
         {{"U1", "127.0.0.1", "*", "PC1"}},
         {"U1", "127.0.0.1", "*", "PC2"},
         true},
        {"a known place past the member's bound",
         many(16, [&](int i) { return Unknown("U1", address(i)); }),
         {"U1", "A17", "A17 PC"},
         false},
    };
    for (const Case& each : cases) {
        FakeTime time;
        // One wrong try each first, so that every next proof of theirs waits, and none of these first ones.
        LoginThrottle throttle = time.Throttle({.freeTries = 0, .freeMembersPerAddress = 100});
        for (const Caller& caller : each.waiting) {
            time.Offer(throttle, caller, "wrong");
        }
        time.Offer(throttle, each.next, "wrong");
        Proof next = Proof::Own;
        EXPECT_THAT(
            time.OfferWhileWaiting(throttle, each.waiting, [&] { next = time.Offer(throttle, each.next, "wrong"); }),
            Each(Proof::Wrong))
            << each.name << ": each waits its turn";
        EXPECT_EQ(next, each.refused ? Proof::Busy : Proof::Wrong) << each.name;
    }
}

// Guessers at sixteen addresses take every place for a member; the member at a new PC, which has guessed less than any
// of them, still gets in, and one of theirs is refused instead.
TEST(LoginThrottle, GuessersWhoTakeEveryPlaceGiveWayToAnAddressThatGuessedLess) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle({.freeTries = 0});
    std::vector<Caller> guessers;
    for (int i = 1; i <= 17; ++i) {
        guessers.push_back(Unknown("U1", Format("A%d", i)));
        time.Offer(throttle, guessers.back(), "wrong");
    }
    const Caller lastGuesser = guessers.back();
    guessers.pop_back();
    Proof another = Proof::Own;
    Proof member = Proof::Wrong;
    const std::vector<Proof> proofs = time.OfferWhileWaiting(throttle, guessers, [&] {
        another = time.Offer(throttle, lastGuesser, "wrong");
        member = time.Offer(throttle, Unknown("U1", "NEW"), "right");
    });
    EXPECT_EQ(another, Proof::Busy) << "a guesser who has guessed as often takes no place";
    EXPECT_EQ(member, Proof::Own);
    EXPECT_EQ(std::count(proofs.begin(), proofs.end(), Proof::Busy), 1);
    EXPECT_EQ(std::count(proofs.begin(), proofs.end(), Proof::Wrong), 15);
    EXPECT_EQ(time.Offer(throttle, guessers[0], "wrong"), Proof::Wrong) << "nothing is left waiting";
}

// Behind address translation a classroom is one address: a pupil's typos hold no classmate, and trying many members
// from it is slowed without holding the classmates who log in.
TEST(LoginThrottle, TyposAtOneAddressHoldNoClassmateButTryingManyMembersIsSlow) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    for (int typo = 0; typo < 11; ++typo) {
        time.Offer(throttle, Unknown("U1", "NAT"), "wrong");
    }
    time.waits.clear();
    EXPECT_EQ(time.Offer(throttle, Unknown("U2", "NAT"), "right"), Proof::Own);
    EXPECT_THAT(time.waits, IsEmpty()) << "a classmate";

    for (int i = 3; i <= 9; ++i) {
        time.Offer(throttle, Unknown(Format("U%d", i), "NAT"), "wrong");
    }
    EXPECT_THAT(time.waits, IsEmpty()) << "eight members tried";
    time.Offer(throttle, Unknown("U10", "NAT"), "wrong");
    time.Offer(throttle, Unknown("U11", "NAT"), "wrong");
    EXPECT_THAT(time.waits, ElementsAre(1000, 2000)) << "a ninth and a tenth";

    time.waits.clear();
    EXPECT_EQ(time.Offer(throttle, Unknown("U3", "NAT"), "right"), Proof::Own);
    EXPECT_EQ(time.Offer(throttle, {"U12", "NAT", "NAT PC12"}, "right"), Proof::Own);
    time.Offer(throttle, Unknown("U13", "ELSEWHERE"), "wrong");
    EXPECT_THAT(time.waits, IsEmpty()) << "a member who typed wrong before, a known PC, another address";
    time.Offer(throttle, Unknown("U14", "NAT"), "wrong");
    EXPECT_THAT(time.waits, ElementsAre(2000)) << "one member fewer after a right proof";
}

// Behind address translation the teacher's new PC has the address of the pupil who guesses at her password: the PC
// tells them apart, so the pupil's waiting proofs do not shut her out, unless the pupil names a new PC for each.
TEST(LoginThrottle, AGuesserBehindTheSameAddressKeepsNoPlaceFromTheMemberAtAnotherPc) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    const auto at = [](const Sjis& pc) { return Caller{"T", "NAT", {}, pc}; };
    for (int i = 0; i < 6; ++i) {
        time.Offer(throttle, at("PC1"), "wrong");
    }
    Proof again = Proof::Own;
    Proof teacher = Proof::Wrong;
    EXPECT_EQ(time.Offer(throttle, at("PC1"), "wrong",
                         [&] {
                             again = time.Offer(throttle, at("PC1"), "wrong");
                             teacher = time.Offer(throttle, at("PC2"), "right");
                         }),
              Proof::Wrong);
    EXPECT_EQ(again, Proof::Busy) << "one proof waits for each PC and member";
    EXPECT_EQ(teacher, Proof::Own);

    // Four PCs of the address take every place for the member there. The teacher at a PC that has not guessed takes
    // the place of one that has, but not of one that guesses there for the first time.
    const auto holdAll = [&](const std::vector<Caller>& guessers, const Caller& member) {
        Proof last = Proof::Wrong;
        const std::vector<Proof> proofs =
            time.OfferWhileWaiting(throttle, guessers, [&] { last = time.Offer(throttle, member, "right"); });
        return std::make_pair(last, std::count(proofs.begin(), proofs.end(), Proof::Busy));
    };
    const std::vector<Caller> guessedBefore = {at("PC1"), at("PC3"), at("PC4"), at("PC5")};
    for (const Caller& guesser : guessedBefore) {
        time.Offer(throttle, guesser, "wrong");
    }
    EXPECT_THAT(holdAll(guessedBefore, at("PC9")), Pair(Proof::Own, 1));
    // A guess from elsewhere, so that every proof of theirs waits.
    time.Offer(throttle, {"T", "ELSEWHERE", {}, "PC1"}, "wrong");
    EXPECT_THAT(holdAll({at("N1"), at("N2"), at("N3"), at("N4")}, at("PC10")), Pair(Proof::Busy, 0))
        << "what a pupil who names a new PC for each proof can still do";
}

// A pupil who tries one password on the class from one PC is slowed there, but a classmate at another PC of the same
// address is not; the address is slowed only after many more members.
TEST(LoginThrottle, TryingTheClassFromOnePcHoldsNoClassmateAtAnother) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    const auto at = [](int member, const Sjis& pc) { return Caller{Format("U%d", member), "NAT", {}, pc}; };
    for (int member = 1; member <= 14; ++member) {
        time.Offer(throttle, at(member, "PC1"), "wrong");
    }
    EXPECT_THAT(time.waits, ElementsAre(1000, 2000, 4000, 8000, 16000, 32000)) << "the ninth to fourteenth member";
    time.waits.clear();
    EXPECT_EQ(time.Offer(throttle, at(20, "PC2"), "right"), Proof::Own);
    time.Offer(throttle, at(21, "PC2"), "wrong");
    EXPECT_THAT(time.waits, IsEmpty()) << "classmates at another PC";
    time.Offer(throttle, at(22, "PC1"), "wrong");
    EXPECT_THAT(time.waits, ElementsAre(60000)) << "a further member at the PC that tried them";

    // Sixteen members so far; a caller who names a new PC for each proof is slowed after thirty-two.
    time.waits.clear();
    for (int member = 23; member <= 38; ++member) {
        time.Offer(throttle, at(member, Format("X%d", member)), "wrong");
    }
    EXPECT_THAT(time.waits, IsEmpty());
    time.Offer(throttle, at(39, "X39"), "wrong");
    EXPECT_THAT(time.waits, ElementsAre(1000));
}

// Proofs that overlap at random, from known and unknown places, right, wrong, left or given way, leave every place free
// again, and none that was refused or whose caller left was checked.
TEST(LoginThrottle, EveryPlaceComesBackWhateverBecameOfTheProofs) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        FakeTime time;
        // Small bounds, so that the proofs fill them and give way. The members tried from one address below must not
        // wait for each other.
        LoginThrottle throttle = time.Throttle({.freeTries = 0,
                                                .freeMembersPerAddress = 100,
                                                .waitingPerPc = 3,
                                                .waitingPerAddressAndMember = 2,
                                                .waitingPerAddress = 6,
                                                .waitingPerMember = 4});
        std::mt19937 random(seed);
        const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
        const std::function<void(int)> offer = [&](int depth) {
            const Sjis member = Format("U%d", pick(3));
            const Sjis address = Format("A%d", pick(3));
            const Sjis pc = Format("PC%d", pick(3));
            const int place = pick(5);
            const Caller caller = {member, address,
                                   place == 0   ? Sjis("*")
                                   : place == 1 ? address + " " + pc
                                                : Sjis(),
                                   pc};
            const bool right = pick(5) == 0;
            bool checked = false;
            const Proof proof = throttle.check(
                caller,
                [&] {
                    checked = true;
                    return LoginThrottle::Passwords{"right", {}};
                },
                [&](const Sjis& password) { return right && password == "right"; },
                [&](std::chrono::milliseconds wait) {
                    for (int more = depth < 4 ? pick(4) : 0; more > 0; --more) {
                        offer(depth + 1);
                    }
                    time.now += wait.count();
                    return pick(6) != 0;
                });
            ASSERT_EQ(checked, proof != Proof::Busy && proof != Proof::Gone) << "seed " << seed;
        };
        for (int i = 0; i < 100; ++i) {
            offer(0);
        }

        // Every bound holds as many as it did at first: each of these waits and is answered after its wait, and one
        // more, which has guessed as much, is refused.
        struct Bound {
            int count;
            std::function<Caller(int)> each;
        };
        const Bound bounds[] = {
            {4,
             [](int i) {
                 return Caller{"U0", Format("N%d", i), {}, "PC"};
             }},
            {2,
             [](int i) {
                 return Caller{"U1", "A1", {}, Format("N%d", i)};
             }},
            {6,
             [](int i) {
                 return Caller{Format("V%d", i), "A2", {}, Format("N%d", i / 3)};
             }},
            {3,
             [](int i) {
                 return Caller{Format("W%d", i), "A0", {}, "PC0"};
             }},
            {1,
             [](int i) {
                 return Caller{"U2", "A0", "*", Format("N%d", i)};
             }},
            {1,
             [](int) {
                 return Caller{"U2", "A1", "A1 PC1", "PC1"};
             }},
        };
        for (const Bound& bound : bounds) {
            std::vector<Caller> holders;
            for (int i = 0; i <= bound.count; ++i) {
                holders.push_back(bound.each(i));
                time.Offer(throttle, holders.back(), "wrong");
            }
            const Caller extra = holders.back();
            holders.pop_back();
            Proof next = Proof::Own;
            EXPECT_THAT(time.OfferWhileWaiting(throttle, holders, [&] { next = time.Offer(throttle, extra, "wrong"); }),
                        Each(Proof::Wrong))
                << "seed " << seed << ", " << extra.member << " at " << extra.address;
            EXPECT_EQ(next, Proof::Busy) << "seed " << seed << ", " << extra.member << " at " << extra.address;
        }
    }
}

// A class's typos hold nobody; the teacher's password offered meanwhile is not tried until the teacher's wait is over.
TEST(LoginThrottle, TriesAtAVoucherMakeNobodyWait) {
    FakeTime time;
    LoginThrottle throttle = time.Throttle();
    int seat = 0;
    const auto offer = [&](const Sjis& typed) {
        ++seat;
        return throttle.check(
            Unknown(Format("U%d", seat), Format("A%d", seat)),
            [] {
                return LoginThrottle::Passwords{
                    "pupil", [] {
                        return std::vector<LoginThrottle::Voucher>{{"V1", "other"}, {"V9", "teacher"}};
                    }};
            },
            [&](const Sjis& password) { return password == typed; }, time.Sleeper(time.waits));
    };
    for (int typo = 0; typo < 8; ++typo) {
        EXPECT_EQ(offer("typo"), Proof::Wrong);
    }
    EXPECT_EQ(offer("pupil"), Proof::Own);
    EXPECT_EQ(offer("teacher"), Proof::Wrong);
    EXPECT_THAT(time.waits, IsEmpty());

    // The teacher's tries go on as the teacher's own logins would: one more after a second, the next two later.
    time.now += 1000;
    EXPECT_EQ(offer("typo"), Proof::Wrong);
    time.now += 1999;
    EXPECT_EQ(offer("teacher"), Proof::Wrong);
    time.now += 1;
    EXPECT_EQ(offer("teacher"), Proof::Vouched);
    EXPECT_EQ(offer("teacher"), Proof::Vouched) << "the teacher starts afresh";
    EXPECT_EQ(offer("other"), Proof::Wrong) << "the other teacher's wait is not over";
    EXPECT_THAT(time.waits, IsEmpty());
}

}  // namespace
}  // namespace kuralim::server
