/*
 * Tests where MaintenanceReportLogPath places the maintenance report log: beside the program when
 * that folder is writable, else in the user's folder, which it creates, else nowhere, shown by an
 * empty string. Each test builds its folders and files under the fixture's dataDir().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestEnvironment.h"
#include "rules/DueMaintenanceReportFile.h"

namespace {

namespace fs = std::filesystem;

class MaintenanceReportFile : public fu::test::FuTest {};

TEST_F(MaintenanceReportFile, GoesBesideTheProgramWhenThatFolderIsWritable) {
    const fs::path program = dataDir() / "program";
    const fs::path user = dataDir() / "user";
    fs::create_directory(program);

    const std::string path = fu::rules::MaintenanceReportLogPath(program.string(), user.string());

    EXPECT_EQ(path, (program / "Maintenance Report.Log").string());
    EXPECT_FALSE(fs::exists(user));  // nothing made where it is not needed
    EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 0);  // probe removed
}

TEST_F(MaintenanceReportFile, FallsBackToTheUsersOwnFolderWhenTheProgramFolderCannotTakeIt) {
    // Two levels of this folder are missing, so the fallback has to create parent folders too.
    const fs::path user = dataDir() / "user" / "Fleet Upkeep";
    // A program "folder" that is a file, and one that is missing: neither can take it.
    const fs::path notAFolder = dataDir() / "program.bin";
    std::ofstream(notAFolder) << "x";
    // The first pass creates the user folder, so the second pass also covers a user folder that
    // already exists.
    for (const fs::path& program : {notAFolder, dataDir() / "missing"}) {
        const std::string path = fu::rules::MaintenanceReportLogPath(program.string(), user.string());
        EXPECT_EQ(path, (user / "Maintenance Report.Log").string()) << program;
        EXPECT_TRUE(fs::is_directory(user));
    }
}

TEST_F(MaintenanceReportFile, NoPathWhenNeitherFolderCanTakeIt) {
    const fs::path notAFolder = dataDir() / "file";
    std::ofstream(notAFolder) << "x";
    // The user path lies under a plain file, so it cannot be created, and the program folder does
    // not exist.
    EXPECT_EQ(fu::rules::MaintenanceReportLogPath((dataDir() / "missing").string(), (notAFolder / "sub").string()), "");
}

}  // namespace
