/*
 * Checks how filesystem types map to drive kinds and how mount table lines are parsed and reduced
 * to drives. On the live machine, with the program folder pointed into the test's data, it checks
 * that the NUL-separated drive list matches the drive roots and holds home and the release medium.
 * It also checks that the program folder and name come from the running executable unless a test
 * sets them.
 */
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <filesystem>

#include "TestEnvironment.h"
#include "platform/system/Drives.h"
#include "platform/system/ProgramFolder.h"

namespace {

using fu::sys::DriveType;

TEST(Drives, FilesystemClassification) {
    struct Case {
        const char* fsType;
        std::optional<DriveType> type;
    } cases[] = {
        {"ext4", fu::sys::DriveFixed},    {"xfs", fu::sys::DriveFixed},
        {"btrfs", fu::sys::DriveFixed},   {"overlay", fu::sys::DriveFixed},
        {"vfat", fu::sys::DriveFixed},    {"nfs", fu::sys::DriveRemote},
        {"nfs4", fu::sys::DriveRemote},   {"cifs", fu::sys::DriveRemote},
        {"smb3", fu::sys::DriveRemote},   {"fuse.sshfs", fu::sys::DriveRemote},
        {"iso9660", fu::sys::DriveCdRom}, {"udf", fu::sys::DriveCdRom},
        {"proc", std::nullopt},           {"sysfs", std::nullopt},
        {"cgroup2", std::nullopt},        {"devpts", std::nullopt},
        {"tmpfs", std::nullopt},          {"mqueue", std::nullopt},
        {"squashfs", std::nullopt},       {"", std::nullopt},
        {"EXT4", std::nullopt},
    };
    // Only exact lower-case names map, so EXT4 and the empty type get no kind, like proc or tmpfs.
    for (const auto& c : cases) EXPECT_EQ(fu::sys::classifyFilesystem(c.fsType), c.type) << c.fsType;
}

TEST(Drives, MountTableParsing) {
    // Lines follow the mountinfo layout: the mount point is the fifth field and the filesystem
    // type follows the lone dash. A space in a path is written as the octal escape \040.
    const std::string table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"
        "24 22 0:40 / /mnt/fleet\\040share rw master:7 shared:9 - cifs //srv/fleet rw,vers=3.0\n"
        "garbage line\n"
        "25 22 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
        "26 22 0:41 / /srv/data rw - nfs4 srv:/data rw\n"
        "27 22 0:42 / /srv/data rw - tmpfs tmpfs rw\n"  // mounted over the share
        "28 22 8:2 / /home rw - xfs /dev/sda2 rw\n";
    const auto volumes = fu::sys::parseMountInfo(table);
    // Eight lines minus the garbage line leave seven volumes in table order, with proc and tmpfs
    // still among them.
    ASSERT_EQ(volumes.size(), 7u);
    EXPECT_EQ(volumes[2].mountPoint, "/mnt/fleet share");
    EXPECT_EQ(volumes[2].fsType, "cifs");
    EXPECT_EQ(volumes[3].fsType, "iso9660");

    // Proc and tmpfs are dropped as having no kind, and the nfs4 share at /srv/data is dropped
    // because the later tmpfs over the same point hides it. That leaves four drives, each with a
    // trailing slash added.
    const auto drives = fu::sys::mountedDrives(volumes);
    const std::vector<std::pair<std::string, DriveType>> expected{
        {"/", fu::sys::DriveFixed},
        {"/mnt/fleet share/", fu::sys::DriveRemote},
        {"/media/cdrom/", fu::sys::DriveCdRom},
        {"/home/", fu::sys::DriveFixed},
    };
    EXPECT_EQ(drives, expected);
}

class LiveDrivesTest : public fu::test::FuTest {
protected:
    void TearDown() override {
        fu::sys::setProgramFolderForTests("");
        FuTest::TearDown();
    }
};

TEST_F(LiveDrivesTest, ListHoldsHomeAndTheReleaseMedium) {
    fu::sys::setProgramFolderForTests(dataPath("Fleet Upkeep program"));
    const std::string list = fu::sys::GetDriveList();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.substr(list.size() - 2), std::string(2, '\0')) << "ends in a double NUL";

    // Split at NUL, as callers do: the same roots as driveRoots, of any length.
    std::vector<std::string> split;
    // The loop stops at the first empty entry, so the closing double NUL ends it.
    for (size_t start = 0; start < list.size() && list[start] != '\0';) {
        const size_t end = list.find('\0', start);
        split.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(split, fu::sys::driveRoots());
    ASSERT_FALSE(split.empty());

    const std::string home = QDir::homePath().toStdString() + "/";
    // With the program folder in the test's data, its media subfolder is reported as a CD-ROM
    // root.
    const std::string media = dataPath("Fleet Upkeep program") + "/media/";
    EXPECT_NE(std::find(split.begin(), split.end(), home), split.end());
    EXPECT_NE(std::find(split.begin(), split.end(), media), split.end());
    EXPECT_EQ(fu::sys::GetDriveType(home), fu::sys::DriveFixed);
    EXPECT_EQ(fu::sys::GetDriveType(media), fu::sys::DriveCdRom);
    // The same root without its trailing slash gets the same kind; a path that is no root gives
    // DriveNoRoot.
    EXPECT_EQ(fu::sys::GetDriveType(dataPath("Fleet Upkeep program") + "/media"), fu::sys::DriveCdRom);
    EXPECT_EQ(fu::sys::GetDriveType(dataPath("not a root")), fu::sys::DriveNoRoot);
    for (const auto& root : split) {
        EXPECT_EQ(root.back(), '/') << root;
        const auto t = fu::sys::GetDriveType(root);
        EXPECT_TRUE(t == fu::sys::DriveFixed || t == fu::sys::DriveRemote || t == fu::sys::DriveCdRom) << root;
    }
}

TEST(ProgramFolder, IsTheExecutablesFolder) {
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(fu::sys::programFolder(), exe.parent_path().string());
    EXPECT_EQ(fu::sys::programName(), exe.stem().string());
    // A trailing slash given here is dropped from the folder reported.
    fu::sys::setProgramFolderForTests("/opt/fleet/");
    EXPECT_EQ(fu::sys::programFolder(), "/opt/fleet");
    fu::sys::setProgramFolderForTests("");
    EXPECT_EQ(fu::sys::programFolder(), exe.parent_path().string());
}

}  // namespace
