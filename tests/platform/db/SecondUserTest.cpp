// Several operating-system users on one data folder set up as README says: a group of
// their own, the folder in that group, group-writable, with the set-group-ID bit. The
// second user opens, locks and saves what the first one created, and compaction by one
// leaves the file usable by the other.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "platform/db/LockFilePath.h"

namespace fu::db::test {
namespace {

namespace fs = std::filesystem;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A group and two users in it, made for the test and removed after it.
class TestUsers {
public:
    TestUsers() {
        const std::string tag = std::to_string(getpid() % 100000);
        group_ = "fushare" + tag;
        users_ = {"fua" + tag, "fub" + tag};
        made_ = run("groupadd " + group_);
        for (const auto& u : users_) made_ = made_ && run("useradd -M -N -s /bin/false -G " + group_ + " " + u);
    }
    ~TestUsers() {
        for (const auto& u : users_) run("userdel " + u);
        run("groupdel " + group_);
    }
    TestUsers(const TestUsers&) = delete;
    TestUsers& operator=(const TestUsers&) = delete;
    bool made() const { return made_; }
    gid_t share() const { return getgrnam(group_.c_str())->gr_gid; }
    // "become" arguments of user i: its own primary group, the share group besides.
    std::string become(int i) const {
        const passwd* pw = getpwnam(users_[static_cast<std::size_t>(i)].c_str());
        return "become " + std::to_string(pw->pw_uid) + " " + std::to_string(pw->pw_gid) + " " +
               std::to_string(share());
    }
    uid_t uid(int i) const { return getpwnam(users_[static_cast<std::size_t>(i)].c_str())->pw_uid; }

private:
    std::string group_;
    std::vector<std::string> users_;
    bool made_ = false;
};

// Two users of the operating system in a group of their own, under a data folder whose
// folders above it only let them through.
class SecondUserTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        if (geteuid() != 0) {
            GTEST_SKIP() << "creating the test's operating-system users needs an administrator; this test runs "
                            "wherever the tests run as root (as in CI)";
        }
        users.emplace();
        if (!users->made()) GTEST_SKIP() << "useradd and groupadd are not available here, so no test user can be made";
        for (const fs::path& p : {dataDir().parent_path(), dataDir()}) ASSERT_EQ(::chmod(p.c_str(), 0711), 0);
    }
    std::optional<TestUsers> users;
};

TEST_F(SecondUserTest, ASecondUserOpensLocksAndSavesInAFolderSetUpForTheGroup) {
    // The folder as README sets it up.
    const fs::path folder = dataDir() / "Fleet Data";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, users->share()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    const std::string path = (folder / "KD.MDB").string();

    fu::test::HelperProcess first("engine", "WS-A");
    ASSERT_EQ(first.call(users->become(0)), "ok");
    ASSERT_EQ(first.call("create " + path), "ok");
    ASSERT_EQ(first.call("open " + path), "ok");
    ASSERT_EQ(first.call("lock Vehicles 1"), "ok");

    fu::test::HelperProcess second("engine", "WS-B");
    ASSERT_EQ(second.call(users->become(1)), "ok");
    ASSERT_EQ(second.call("open " + path), "ok") << "the lock file the first user made must be the group's too";
    EXPECT_EQ(second.call("lock Vehicles 1").rfind("error 3260 0 WS-A|", 0), 0u) << "the first user's row lock holds";
    ASSERT_EQ(second.call("begin"), "ok");
    ASSERT_EQ(second.call("set Vehicles 2 Description Saved by B"), "ok");
    ASSERT_EQ(second.call("commit"), "ok");
    EXPECT_EQ(first.call("get Vehicles 2 2"), "ok Saved by B");
    ASSERT_EQ(first.call("set Vehicles 3 Description Saved by A"), "ok");
    EXPECT_EQ(second.call("get Vehicles 3 2"), "ok Saved by A");

    // Compaction by the second user keeps the file the first user's to open and write.
    ASSERT_EQ(first.call("close"), "ok");
    ASSERT_EQ(second.call("close"), "ok");
    ASSERT_EQ(second.call("compact " + path), "ok");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, users->share());
    EXPECT_EQ(st.st_mode & (S_IRGRP | S_IWGRP), static_cast<mode_t>(S_IRGRP | S_IWGRP));
    ASSERT_EQ(first.call("open " + path), "ok");
    ASSERT_EQ(first.call("set Vehicles 2 Description Again A"), "ok");
    EXPECT_EQ(first.call("get Vehicles 2 2"), "ok Again A");
    EXPECT_EQ(first.call("get Vehicles 3 2"), "ok Saved by A");
    // Every file made in the folder belongs to the group, which may write it.
    for (const auto& e : fs::directory_iterator(folder)) {
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, users->share()) << e.path();
        EXPECT_TRUE(st.st_mode & S_IWGRP) << e.path();
    }
}

// A user who may only read the database holds shared locks over every byte a session's
// mark could take (any reader of the file can). Workstations still come in, the first
// into a new lock file included, and a compaction goes ahead: a mark is a write lock,
// which such a user can neither make nor keep anyone from counting. That user's own open
// through the engine is refused for the permission it lacks, naming the folder it may not
// write, and leaves no lock file behind.
TEST_F(SecondUserTest, AUserWhoMayOnlyReadTheDatabaseNeitherKeepsOthersOutNorLeavesALockFileBehind) {
    const fs::path folder = dataDir() / "Fleet Data";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string path = makeDatabase((folder / "KD.MDB").string(), 3);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const fs::path lock = lockFilePath(path);
    fs::remove(lock);

    fu::test::HelperProcess reader("engine", "WS-R");
    ASSERT_EQ(reader.call(users->become(0)), "ok");
    ASSERT_EQ(reader.call("readhold " + path), "ok") << "shared locks only: a write lock needs writing";

    std::unique_ptr<Session> first;
    ASSERT_NO_THROW(first = Session::open(path)) << "the first session into a new lock file";
    EXPECT_NO_THROW(first->lockRow("Vehicles", 1));
    fu::test::HelperProcess second("engine", "WS-B");
    EXPECT_EQ(second.call("open " + path), "ok");
    EXPECT_EQ(second.call("lock Vehicles 1").rfind("error 3260 ", 0), 0u) << "the sessions see each other's locks";
    ASSERT_EQ(second.call("close"), "ok");
    first.reset();

    fs::remove(lock);
    const std::string refused = reader.call("open " + path);
    EXPECT_EQ(refused.rfind("error 3051 ", 0), 0u) << refused;
    EXPECT_NE(refused.find(lock.string() + "' (Permission denied). Make sure that you have permission to write in "
                                           "the folder of the database."),
              std::string::npos)
        << refused;
    EXPECT_FALSE(fs::exists(lock)) << "no lock file left behind";
    EXPECT_NO_THROW(compactInPlace(path)) << "nor is a compaction kept out";
    EXPECT_NO_THROW(Session::open(path)->readRow("Vehicles", 1));
}

}  // namespace
}  // namespace fu::db::test
