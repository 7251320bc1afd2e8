// A data folder that other people can write to: links and other files planted at the
// names the engine opens, a database reached through a link, the permissions of what
// the engine creates there, and what compaction and repair keep.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Commands.h"
#include "EngineFixture.h"

namespace fu::db::test {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat statOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

using fu::test::UmaskScope;

class SharedFolderTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        fs::create_directories(dataDir() / "shared");
        fs::create_directories(dataDir() / "private");
        victim = dataDir() / "private" / "victim.txt";
        std::ofstream(victim) << kVictimText;
        // The database is made while the lock file's name is still free.
        db = makeDatabase((dataDir() / "shared" / "KD.MDB").string(), 2);
        fs::remove(dataDir() / "shared" / "KD.ldb");
    }
    static constexpr const char* kVictimText = "another user's file, which no open may touch";
    fs::path victim;
    std::string db;
};

TEST_F(SharedFolderTest, AnythingButAPlainFilePlantedAtTheLockFileIsRefusedAndLeftAsItWas) {
    const fs::path lock = dataDir() / "shared" / "KD.ldb";
    const fs::path nowhere = dataDir() / "private" / "made-through-a-link";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* reason;  // what the message says the name holds
    } cases[] = {
        {"a link to another user's file", [&] { fs::create_symlink(victim, lock); }, "(a link)"},
        {"a link to a name not made yet", [&] { fs::create_symlink(nowhere, lock); }, "(a link)"},
        {"a second name of another user's file", [&] { fs::create_hard_link(victim, lock); },
         "(a second name of another file)"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, "(not a regular file)"},
        {"a folder", [&] { fs::create_directory(lock); }, "(Is a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        auto e = errorOf([&] { Session::open(db); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 3051);
        EXPECT_EQ(e->code(), ErrorCode::LockFileUnavailable);
        EXPECT_NE(e->description().find(lock.string()), std::string::npos) << e->description();
        EXPECT_NE(e->description().find(c.reason), std::string::npos) << e->description();
        // Nor do the roster and the in-use probe read through it (or hang on a pipe).
        EXPECT_TRUE(userRoster(db).empty());
        EXPECT_FALSE(isOpenAnywhere(db));
        EXPECT_EQ(contents(victim), kVictimText);
        EXPECT_EQ(fs::file_size(victim), std::string(kVictimText).size());
        EXPECT_FALSE(fs::exists(nowhere));
        fs::remove(lock);
    }
    // With the name free again the file opens as ever.
    EXPECT_NO_THROW(Session::open(db));
}

// SQLite keeps a write's rollback journal beside the file; a link planted at its name
// is not written through: the write fails and says so, and the file is as it was.
TEST_F(SharedFolderTest, ALinkPlantedAtTheJournalsNameIsNeverWrittenThrough) {
    const fs::path journal = dataDir() / "shared" / "KD.MDB-journal";
    const fs::path nowhere = dataDir() / "private" / "made-through-a-link";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* reason;  // what the message says the name holds
    } cases[] = {
        {"a link to another user's file", [&] { fs::create_symlink(victim, journal); }, "(a link"},
        {"a link to a name not made yet", [&] { fs::create_symlink(nowhere, journal); }, "(a link"},
        {"a second name of another user's file", [&] { fs::create_hard_link(victim, journal); },
         "(a second name of another file)"},
        {"a folder", [&] { fs::create_directory(journal); }, "(not a regular file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        // Named as what it is, not taken for a damaged database, by a session and by
        // the maintenance that rolls a dead writer's journal back alike.
        for (const auto& open : std::vector<std::function<void()>>{
                 [&] {
                     auto s = Session::open(db);
                     s->insertRow("Vehicles", {{"Code", Variant("C9")}, {"Description", Variant("Planted")}});
                 },
                 [&] { checkIntegrity(db); }}) {
            auto e = errorOf(open);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->number(), 3051);
            EXPECT_NE(e->description().find(journal.string()), std::string::npos) << e->description();
            EXPECT_NE(e->description().find(c.reason), std::string::npos) << e->description();
        }
        EXPECT_EQ(contents(victim), kVictimText);
        EXPECT_FALSE(fs::exists(nowhere));
        fs::remove_all(journal);
        auto s = Session::open(db);
        EXPECT_EQ(s->query("SELECT COUNT(*) FROM Vehicles", {}, CursorKind::Snapshot).row(0)->at(0).toLong(), 2);
    }
    auto s = Session::open(db);
    EXPECT_NO_THROW(s->insertRow("Vehicles", {{"Code", Variant("C9")}, {"Description", Variant("Planted")}}));
}

TEST_F(SharedFolderTest, LocksAndTheRosterBelongToTheFileWhateverPathReachesIt) {
    fs::create_directories(dataDir() / "elsewhere");
    const fs::path link = dataDir() / "elsewhere" / "KD.MDB";
    fs::create_symlink(db, link);
    OpenOptions a, b;
    a.user = "Direct";
    b.user = "Linked";
    auto direct = Session::open(db, a);
    auto linked = Session::open(link.string(), b);
    direct->lockRow("Vehicles", 1);
    auto e = errorOf([&] { linked->lockRow("Vehicles", 1); });
    ASSERT_TRUE(e) << "two sessions both hold row 1";
    EXPECT_EQ(e->number(), 3260);
    EXPECT_NO_THROW(linked->lockRow("Vehicles", 2));
    auto back = errorOf([&] { direct->lockRow("Vehicles", 2); });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number(), 3260);
    EXPECT_EQ(userRoster(db).size(), 2u);
    EXPECT_EQ(userRoster(link.string()).size(), 2u);
    EXPECT_FALSE(fs::exists(dataDir() / "elsewhere" / "KD.ldb"));
    // Compaction through the link sees the file in use, and compacts the file itself.
    auto busy = errorOf([&] { compactInPlace(link.string()); });
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->number(), 3196);
    direct.reset();
    linked.reset();
    compactInPlace(link.string());
    EXPECT_TRUE(fs::is_symlink(link)) << "the link is left a link";
    EXPECT_EQ(Session::open(link.string())->query("SELECT * FROM Vehicles").size(), 2u);
}

TEST_F(SharedFolderTest, WhatTheEngineCreatesIsSharedWithTheFolderGroupWhereTheFolderLetsItsGroupWrite) {
    UmaskScope mask(022);
    const struct {
        const char* folder;
        mode_t mode;
        bool groupWrites;
    } cases[] = {
        {"group", 02770, true},
        {"group-no-setgid", 0775, true},
        {"private", 0755, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dataDir() / "folders" / c.folder;
        fs::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        const std::string path = makeDatabase((folder / "KD.MDB").string(), 1);
        {
            auto s = Session::open(path);
            s->lockRow("Vehicles", 1);
        }
        for (const fs::path& file : {fs::path(path), folder / "KD.ldb"}) {
            SCOPED_TRACE(file.string());
            const struct stat st = statOf(file);
            EXPECT_EQ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP), c.groupWrites)
                << std::oct << st.st_mode;
            EXPECT_FALSE(st.st_mode & S_IWOTH) << "the umask still keeps others out";
        }
        // A lock file an older program left without group write is shared by its owner.
        fs::permissions(folder / "KD.ldb", fs::perms(0644));
        Session::open(path).reset();
        EXPECT_EQ((statOf(folder / "KD.ldb").st_mode & S_IWGRP) != 0, c.groupWrites);
    }
}

TEST_F(SharedFolderTest, AFileCreatedInAGroupFolderWithoutTheSetGroupBitTakesTheFolderGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file a group this user is not in needs an administrator";
    UmaskScope mask(022);
    const fs::path folder = dataDir() / "team";
    fs::create_directories(folder);
    const gid_t team = 54321;
    ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), team), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
    const std::string path = makeDatabase((folder / "KD.MDB").string(), 1);
    EXPECT_EQ(statOf(path).st_gid, team);
    EXPECT_EQ(statOf(folder / "KD.ldb").st_gid, team);
}

TEST_F(SharedFolderTest, CompactionAndRepairKeepTheDatabaseModeOwnerAndGroup) {
    const bool admin = geteuid() == 0;
    const uid_t owner = admin ? 4321 : geteuid();
    const gid_t group = admin ? 4322 : getegid();
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"compaction in place", [&] { compactInPlace(db); }},
        {"repair", [&] { repairDatabase(db); }},
        {"compaction to a new file, then renamed over",
         [&] {
             const std::string copy = (dataDir() / "shared" / "KD2.MDB").string();
             compactDatabase(db, copy);
             fs::rename(copy, db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(db.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(db.c_str(), 0640), 0);
        c.run();
        const struct stat st = statOf(db);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        ASSERT_EQ(::chmod(db.c_str(), 0660), 0);
    }
}

TEST_F(SharedFolderTest, AMisspeltColumnInDoubleQuotesOrBracketsIsAnErrorNotAString) {
    auto s = Session::open(db);
    const char* refused[] = {
        "DELETE * FROM Vehicles WHERE [Cdoe] = 'Cdoe'",
        "UPDATE Vehicles SET Description = 'gone' WHERE [Cdoe] = 'Cdoe'",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        auto e = errorOf([&] { s->execute(sql); });
        EXPECT_TRUE(e) << "ran without an error";
        EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 2u);
        EXPECT_EQ(s->readRow("Vehicles", 1).value()[2].toText(), "Vehicle 1");
    }
    // The dialect's double-quoted strings stay strings.
    const struct {
        const char* sql;
        std::size_t rows;
    } strings[] = {
        {"SELECT * FROM Vehicles WHERE Description = \"Vehicle 1\"", 1},
        {"SELECT * FROM Vehicles WHERE [Code] = \"C2\" OR [Code] = 'C1'", 2},
        {"SELECT * FROM Vehicles WHERE Description LIKE \"Vehicle*\"", 2},
        {"SELECT * FROM Vehicles WHERE Description = \"say \"\"hi\"\"\"", 0},
    };
    for (const auto& c : strings) EXPECT_EQ(s->query(c.sql).size(), c.rows) << c.sql;
    EXPECT_EQ(s->execute("UPDATE Vehicles SET Description = \"it's \"\"new\"\"\" WHERE ID = 2"), 1);
    EXPECT_EQ(s->readRow("Vehicles", 2).value()[2].toText(), "it's \"new\"");
}

}  // namespace
}  // namespace fu::db::test
