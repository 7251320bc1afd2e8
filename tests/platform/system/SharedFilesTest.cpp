// Files written in a folder others can write to: no link followed, nothing but a plain
// file opened, new files under names nobody could plant first, and the permissions a
// shared folder's group needs.
#include "Commands.h"
#include "platform/system/SharedFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "SmallFileSystem.h"
#include "TestEnvironment.h"

namespace fu::sys {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat reports a link's own mode, not its target's. The 07777 mask keeps the setuid, setgid and
// sticky bits along with the permissions.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

using fu::test::UmaskScope;

class SharedFilesTest : public fu::test::FuTest {
protected:
    // Each test gets a "shared" folder and, outside it, a victim file whose content is checked
    // after every attempt to reach it through a planted name.
    void SetUp() override {
        FuTest::SetUp();
        folder = dataDir() / "shared";
        fs::create_directories(folder);
        fs::create_directories(dataDir() / "private");
        victim = dataDir() / "private" / "victim";
        std::ofstream(victim) << kVictim;
    }
    static constexpr const char* kVictim = "not to be touched";
    fs::path folder;
    fs::path victim;
};

TEST_F(SharedFilesTest, OnlyAPlainFileIsOpenedNeverALinkOrAnythingElsePlantedAtItsName) {
    const fs::path name = folder / "KD.ldb";
    const fs::path nowhere = dataDir() / "private" / "not-yet";
    const struct {
        const char* what;
        std::function<void()> plant;
        int err;
    } cases[] = {
        {"link to a file", [&] { fs::create_symlink(victim, name); }, ELOOP},
        {"link to nothing yet", [&] { fs::create_symlink(nowhere, name); }, ELOOP},
        {"second name of a file", [&] { fs::create_hard_link(victim, name); }, EMLINK},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); }, EINVAL},
        {"folder", [&] { fs::create_directory(name); }, EISDIR},
    };
    // Each planted object is removed at the end of its case, so every case starts with the name
    // free.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        // errno is cleared so the value checked comes from this call.
        errno = 0;
        EXPECT_FALSE(openSharedFile(name.string()).valid());
        EXPECT_EQ(errno, c.err);
        // The read-only open is not checked for the folder case.
        if (c.err != EISDIR) {
            EXPECT_FALSE(openSharedFileForReading(name.string()).valid());
        }
        EXPECT_EQ(contents(victim), kVictim);
        // A link pointing at nothing must not create its target.
        EXPECT_FALSE(fs::exists(nowhere));
        fs::remove(name);
    }
    // Once the name is free, openSharedFile creates a plain file and can open it again.
    FileHandle made = openSharedFile(name.string());
    ASSERT_TRUE(made.valid()) << "a free name is created";
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_TRUE(openSharedFile(name.string()).valid()) << "and opened again";
}

TEST_F(SharedFilesTest, NewFilesAreSharedWithAGroupThatMayWriteTheFolderAndFollowTheUmaskElsewhere) {
    const struct {
        mode_t folderMode;
        mode_t mask;
        mode_t fileMode;
    } cases[] = {
        {02770, 022, 0664}, {02770, 077, 0660}, {0775, 027, 0660}, {0755, 022, 0644}, {0700, 077, 0600},
    };
    // From the cases: in a folder the group may write, the group gets read and write whatever the
    // umask, and others follow 0666 less the umask. For 02770 with 077 that gives 0600 plus group
    // rw, so 0660. A folder the group cannot write gives plain 0666 less the umask: 0755 with 022
    // gives 0644.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "folder " << c.folderMode << " umask " << c.mask);
        // The decimal name is unique per case: 02770 is 1528 and 022 is 18, so 18 * 10000 + 1528
        // gives "181528".
        const fs::path dir = folder / std::to_string(c.folderMode + c.mask * 10000);
        fs::create_directories(dir);
        ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
        // UmaskScope puts the old umask back at the end of each iteration.
        UmaskScope mask(c.mask);
        // All three ways of making a file must give the same mode in the same folder.
        NewFile work = createUniqueFile(dir.string(), "~fu", ".tmp");
        ASSERT_TRUE(work.handle.valid());
        EXPECT_EQ(modeOf(work.path), c.fileMode);
        EXPECT_TRUE(openSharedFile((dir / "KD.ldb").string()).valid());
        EXPECT_EQ(modeOf(dir / "KD.ldb"), c.fileMode);
        ASSERT_TRUE(replaceFileContents((dir / "list.log").string(), "text"));
        EXPECT_EQ(modeOf(dir / "list.log"), c.fileMode);
    }
}

TEST_F(SharedFilesTest, UniqueFilesAreNewUnderTheirFolderEveryTime) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        NewFile f = createUniqueFile(folder.string(), "scn", ".part");
        ASSERT_TRUE(f.handle.valid());
        EXPECT_EQ(fs::path(f.path).parent_path(), folder);
        // rfind with position 0 finds "scn" only at the start, so this checks the prefix.
        EXPECT_EQ(fs::path(f.path).filename().string().rfind("scn", 0), 0u);
        EXPECT_TRUE(names.insert(f.path).second) << f.path;
    }
}

// The link at the target's name is replaced by a plain file; nothing is written through it into
// the victim.
TEST_F(SharedFilesTest, AReplacedFileTakesTheNameOverALinkAndLeavesItsTargetAlone) {
    const fs::path target = folder / "Maintenance Report.Log";
    fs::create_symlink(victim, target);
    ASSERT_TRUE(replaceFileContents(target.string(), "the new list"));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(contents(target), "the new list");
    EXPECT_EQ(contents(victim), kVictim);
    // Nothing is left beside it.
    std::size_t files = 0;
    // Counts every entry except the target, so a leftover work file would show here.
    for (const auto& e : fs::directory_iterator(folder)) files += e.path() != target;
    EXPECT_EQ(files, 0u);
    // A folder that cannot take the work file: refused, the old file as it was.
    EXPECT_FALSE(replaceFileContents((folder / "missing" / "x").string(), "x"));
}

// A disk that fills while the new file is written: the write fails with the kernel's
// own "no space left", the replacement is refused, the old file stays whole and no work
// file is left behind; with room again the same replacement goes through, and the new
// file keeps the old one's permission bits.
TEST_F(SharedFilesTest, AReplacementThatRunsOutOfRoomLeavesTheOldFileWhole) {
    // A 64 KiB file system. The test is skipped, with the reason given, where one cannot be
    // mounted.
    fu::test::SmallFileSystem small(dataDir() / "small", 64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    const fs::path target = small.file("list.txt");
    std::ofstream(target) << "the good old list";
    // Mode 0640 is set first so that the check at the end can show the new file took over the old
    // one's bits.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No space is left, so the 16 KiB write below must fail.
    small.leaveFree(0);
    const std::string big(16 * 1024, 'n');
    {
        // Opening still succeeds. The write fails with ENOSPC and commit refuses. Leaving the
        // scope must take the work file away, as the listing below checks.
        ReplacementFile file(target.string());
        ASSERT_TRUE(file.ok()) << describeWriteError(file.error());
        EXPECT_FALSE(file.write(big));
        EXPECT_EQ(file.error(), ENOSPC);
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(describeWriteError(file.error()), "the disk is full");
    }
    EXPECT_FALSE(replaceFileContents(target.string(), big));
    EXPECT_EQ(contents(target), "the good old list");
    EXPECT_EQ(small.files(), std::vector<std::string>{"list.txt"});
    // With room again, the same replacement succeeds.
    small.makeRoom();
    ASSERT_TRUE(replaceFileContents(target.string(), big));
    EXPECT_EQ(contents(target), big);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(small.files(), std::vector<std::string>{"list.txt"});
}

TEST_F(SharedFilesTest, ALogLineIsNeverAppendedThroughALink) {
    const fs::path log = folder / "GetPictureFile.log";
    // With true the line starts a new file; with false it is added after what is there. Each line
    // gets its own "\n".
    ASSERT_TRUE(appendLogLine(log.string(), "first", true));
    ASSERT_TRUE(appendLogLine(log.string(), "second", false));
    EXPECT_EQ(contents(log), "first\nsecond\n");
    fs::remove(log);
    fs::create_symlink(victim, log);
    // Appending refuses to go through a link, and the victim is left as it was.
    EXPECT_FALSE(appendLogLine(log.string(), "third", false));
    EXPECT_EQ(contents(victim), kVictim);
    // Starting afresh replaces the link with a plain file that holds only the new line.
    EXPECT_TRUE(appendLogLine(log.string(), "fresh", true));
    EXPECT_FALSE(fs::is_symlink(log));
    EXPECT_EQ(contents(log), "fresh\n");
    EXPECT_EQ(contents(victim), kVictim);
}

TEST_F(SharedFilesTest, ModeOwnerAndGroupAreCopiedAsFarAsThisUserMay) {
    const fs::path original = folder / "KD.MDB";
    const fs::path copy = folder / "copy";
    std::ofstream(original) << "a";
    std::ofstream(copy) << "b";
    // Only root may give a file away, so root uses made-up owner and group ids while anyone else
    // uses their own.
    const bool admin = geteuid() == 0;
    const uid_t owner = admin ? 4321 : geteuid();
    const gid_t group = admin ? 4322 : getegid();
    ASSERT_EQ(::chown(original.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(original.c_str(), 0640), 0);
    copyModeAndOwner(original.string(), copy.string());
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    // Through a link at the copy's name nothing changes.
    fs::remove(copy);
    // With a link at the copy's name, copying must not change the mode of the link's target.
    fs::create_symlink(victim, copy);
    const mode_t before = modeOf(victim);
    copyModeAndOwner(original.string(), copy.string());
    EXPECT_EQ(modeOf(victim), before);
}

}  // namespace
}  // namespace fu::sys
