// The row-lock table on its own, made small (64 entries) so that searches meet each
// other, wrap round its end and leave released entries behind them.
#include <fcntl.h>
#include <linux/falloc.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "EngineFixture.h"
#include "platform/db/RowLockTable.h"

namespace fu::db::test {
namespace {

constexpr std::uint64_t kSmall = 64;
constexpr std::int64_t kBase = 4096;

class RowLockTableTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = dataPath("table.ldb");
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // As the lock file holds it: the whole table there from the file's making.
        ASSERT_EQ(::ftruncate(fd, kBase + kSmall * RowLockTable::kEntryBytes), 0);
    }
    void TearDown() override {
        ::close(fd);
        FuTest::TearDown();
    }
    std::string path;
    int fd = -1;
};

TEST_F(RowLockTableTest, ManySessionsTakingAndReleasingAtRandomAgreeWithAPlainMapAndLeaveItEmpty) {
    RowLockTable table(fd, kBase, 4, path, kSmall);
    table.clear();
    const std::set<std::uint64_t> owners = {0x101, 0x202, 0x303};
    auto alive = [&](std::uint64_t o) { return owners.count(o) > 0; };
    std::map<std::uint64_t, std::uint64_t> held;  // tag -> owner
    std::mt19937_64 random(7);
    // Tags of few distinct homes, so runs form, wrap round the end and break up.
    auto tagOf = [](std::uint64_t k) { return k * 0x9e3779b97f4a7c15ull + 1; };
    for (int step = 0; step < 20000; ++step) {
        const std::uint64_t tag = tagOf(random() % 80);
        const std::uint64_t owner = 0x101 * (1 + random() % 3);
        auto it = held.find(tag);
        if (random() % 2 == 0 && held.size() < 48) {
            const bool expected = it == held.end() || it->second == owner;
            ASSERT_EQ(table.take(tag, owner, alive), expected) << "step " << step;
            if (expected) held[tag] = owner;
        } else if (it != held.end()) {
            EXPECT_TRUE(table.release({tag}, it->second).empty());
            held.erase(it);
            // Released: anyone takes it, and gives it back.
            ASSERT_TRUE(table.take(tag, owner, alive)) << "step " << step;
            EXPECT_TRUE(table.release({tag}, owner).empty());
        } else {
            // Releasing what one does not hold changes nothing.
            EXPECT_TRUE(table.release({tag}, owner).empty());
        }
    }
    for (const auto& [tag, owner] : held) {
        for (std::uint64_t other : owners) EXPECT_EQ(table.take(tag, other, alive), other == owner);
    }
    for (const auto& [tag, owner] : held) EXPECT_TRUE(table.release({tag}, owner).empty());
    EXPECT_TRUE(table.isEmpty());
}

TEST_F(RowLockTableTest, ReleasesAtThePlacesTheTakesGaveAgreeWithAPlainMapAndLeaveItEmpty) {
    RowLockTable table(fd, kBase, 4, path, kSmall);
    table.clear();
    const std::set<std::uint64_t> owners = {0x101, 0x202, 0x303};
    auto alive = [&](std::uint64_t o) { return owners.count(o) > 0; };
    struct Holder {
        std::uint64_t owner;
        std::uint64_t at;
    };
    std::map<std::uint64_t, Holder> held;  // tag -> owner and place
    std::mt19937_64 random(11);
    auto tagOf = [](std::uint64_t k) { return k * 0x9e3779b97f4a7c15ull + 1; };
    for (int step = 0; step < 20000; ++step) {
        const std::uint64_t tag = tagOf(random() % 80);
        const std::uint64_t owner = 0x101 * (1 + random() % 3);
        auto it = held.find(tag);
        if (random() % 2 == 0 && held.size() < 48) {
            const bool expected = it == held.end() || it->second.owner == owner;
            std::uint64_t at = RowLockTable::kUnknown;
            ASSERT_EQ(table.take(tag, owner, alive, &at), expected) << "step " << step;
            if (!expected) continue;
            ASSERT_LT(at, kSmall);
            if (it != held.end()) {
                EXPECT_EQ(at, it->second.at) << "a held entry stays where it is";
            }
            held[tag] = Holder{owner, at};
        } else if (it != held.end()) {
            // Now and then a place that is not the entry's: it is looked for instead.
            const std::uint64_t at = random() % 8 == 0 ? (it->second.at + 1) % kSmall : it->second.at;
            EXPECT_TRUE(table.releaseHeld({{tag, at}}, it->second.owner).empty());
            held.erase(it);
            ASSERT_TRUE(table.take(tag, owner, alive)) << "step " << step;
            EXPECT_TRUE(table.release({tag}, owner).empty());
        }
    }
    for (const auto& [tag, h] : held) {
        for (std::uint64_t other : owners) EXPECT_EQ(table.take(tag, other, alive), other == h.owner);
    }
    std::vector<RowLockTable::Held> all;
    for (const auto& [tag, h] : held) all.push_back({tag, h.at});
    EXPECT_TRUE(table.releaseHeld(all, 0x101).empty());
    EXPECT_TRUE(table.releaseHeld(all, 0x202).empty());
    EXPECT_TRUE(table.releaseHeld(all, 0x303).empty());
    EXPECT_TRUE(table.isEmpty());
}

TEST_F(RowLockTableTest, ADeadOwnersEntriesAreTakenOverWhereMetAndSweptAway) {
    RowLockTable table(fd, kBase, 4, path, kSmall);
    table.clear();
    std::set<std::uint64_t> living = {0x101, 0x202};
    auto alive = [&](std::uint64_t o) { return living.count(o) > 0; };
    for (std::uint64_t tag = 1; tag <= 40; ++tag) ASSERT_TRUE(table.take(tag * 977, tag <= 20 ? 0x101 : 0x202, alive));
    EXPECT_FALSE(table.take(5 * 977, 0x202, alive));
    living.erase(0x101);  // its process killed: nothing was released
    EXPECT_TRUE(table.take(5 * 977, 0x202, alive));
    EXPECT_FALSE(table.take(5 * 977, 0x303, alive)) << "taken over, it is held by its new owner";
    table.sweep(alive);
    living.insert(0x101);  // were its entries still there, this word would hold them again
    for (std::uint64_t tag = 1; tag <= 20; ++tag) {
        if (tag == 5) continue;
        EXPECT_TRUE(table.take(tag * 977, 0x303, alive)) << tag;
    }
    std::vector<std::uint64_t> all;
    for (std::uint64_t tag = 1; tag <= 40; ++tag) all.push_back(tag * 977);
    EXPECT_TRUE(table.release(all, 0x303).empty());
    EXPECT_TRUE(table.release(all, 0x202).empty());
    EXPECT_TRUE(table.isEmpty());
}

// The table written over under a holder, each way it happens. A taker meeting zeros or a
// table cut short is refused as damage, never granted the row; where the bytes put back
// are entries (an older copy written over the file), the taker may get the row, and then
// the holder's confirmation says its lock is lost before anything is written under it.
TEST_F(RowLockTableTest, ZerosAreNeverEmptyEntriesAndAHolderLearnsWhenItsEntryWasLost) {
    const std::uint64_t tag = 0x5eed0001, holder = 0x101, other = 0x202;
    const auto alive = [](std::uint64_t) { return true; };
    const std::int64_t tableBytes = static_cast<std::int64_t>(kSmall * RowLockTable::kEntryBytes);
    std::vector<char> before(static_cast<std::size_t>(tableBytes));
    const struct {
        const char* what;
        std::function<void(std::uint64_t at)> damage;
        std::string cause;
        bool takerRefused;  // as damage; else the taker is granted the row
    } cases[] = {
        {"zeros over the holder's entry",
         [&](std::uint64_t at) {
             const char zeros[16] = {};
             ASSERT_EQ(::pwrite(fd, zeros, 16, kBase + static_cast<std::int64_t>(at * 16)), 16);
         },
         "written over with zeros", true},
        {"a hole punched in the table",
         [&](std::uint64_t) { ASSERT_EQ(::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, kBase, 4096), 0); },
         "written over with zeros", true},
        {"cut short and made long again",
         [&](std::uint64_t) {
             ASSERT_EQ(::ftruncate(fd, 0), 0);
             ASSERT_EQ(::ftruncate(fd, kBase + tableBytes), 0);
         },
         "written over with zeros", true},
        {"cut short", [&](std::uint64_t) { ASSERT_EQ(::ftruncate(fd, kBase + 16), 0); }, "cut short", true},
        {"an older copy written over it",
         [&](std::uint64_t) {
             ASSERT_EQ(::pwrite(fd, before.data(), before.size(), kBase), static_cast<ssize_t>(before.size()));
         },
         "written over", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::ftruncate(fd, kBase + tableBytes), 0);
        RowLockTable table(fd, kBase, 4, path, kSmall);
        table.clear();
        ASSERT_EQ(::pread(fd, before.data(), before.size(), kBase), static_cast<ssize_t>(before.size()));
        std::uint64_t at = RowLockTable::kUnknown;
        ASSERT_TRUE(table.take(tag, holder, alive, &at));
        EXPECT_EQ(table.confirm({{tag, at}}, holder), std::nullopt) << "sound: confirmed";
        EXPECT_FALSE(table.take(tag, other, alive)) << "held: refused";
        c.damage(at);
        const auto lost = table.confirm({{tag, at}}, holder);
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->rfind(c.cause, 0), 0u) << *lost;
        bool granted = false;
        const auto e = errorOf([&] { granted = table.take(tag, other, alive); });
        EXPECT_EQ(granted, !c.takerRefused);
        if (c.takerRefused) {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->code(), ErrorCode::LockFileUnavailable) << e->description();
        } else {
            EXPECT_FALSE(e);
            // Put back as it was, the file shows the row free: the other session got it, and
            // the holder learns that it did.
            EXPECT_EQ(table.confirm({{tag, at}}, holder).value_or(""),
                      "written over, and another session has taken the record since");
        }
    }
}

TEST_F(RowLockTableTest, AFullTableRefusesWithTheLockFileErrorNotALockConflict) {
    RowLockTable table(fd, kBase, 4, path, kSmall);
    table.clear();
    auto alive = [](std::uint64_t) { return true; };
    for (std::uint64_t tag = 1; tag <= kSmall; ++tag) ASSERT_TRUE(table.take(tag, 0x101, alive));
    auto e = errorOf([&] { table.take(kSmall + 1, 0x101, alive); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::LockFileUnavailable);
    EXPECT_FALSE(e->isLockConflict());
    // One given back makes room again.
    EXPECT_TRUE(table.release({3}, 0x101).empty());
    EXPECT_TRUE(table.take(kSmall + 1, 0x101, alive));
}

TEST_F(RowLockTableTest, ALatchHeldElsewhereIsWaitedOnBrieflyThenALockConflictNeverAHang) {
    RowLockTable table(fd, kBase, 4, path, kSmall);
    table.clear();
    const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 4;
    fl.l_len = 1;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &fl), 0);
    auto e = errorOf([&] { table.take(1, 0x101, [](std::uint64_t) { return true; }); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::FileBusy);
    EXPECT_TRUE(e->isLockConflict());
    // A release that cannot get in hands its tag back to be tried again.
    EXPECT_EQ(table.release({1}, 0x101), std::vector<std::uint64_t>{1});
    ::close(other);
    EXPECT_TRUE(table.take(1, 0x101, [](std::uint64_t) { return true; }));
}

}  // namespace
}  // namespace fu::db::test
