/*
 * Tests the drive, folder and file lists as a picture-choosing window chains them: a drive change
 * sets the folder list's path, and a folder change sets the file list's path. The fixture builds a
 * small folder tree with files of several extensions and gives the drive list two roots, the
 * file-system root and the test folder, so selections stay inside the test data. The tests check
 * the semicolon-separated pattern matching, the listing order, case-insensitive file selection,
 * errors for missing folders, and opening a folder by double click.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FormsTestSupport.h"
#include "platform/forms/DirList.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/FileList.h"
#include "platform/forms/Form.h"
#include "platform/system/RuntimeError.h"

namespace fu::forms::test {
namespace {

class frmGetPicture : public Form {
public:
    frmGetPicture() : Form("frmGetPicture") {
        Drive1 = add<DriveList>("Drive1");
        Dir1 = add<DirList>("Dir1");
        File1 = add<FileList>("File1");
        // The pattern holds several wildcards separated by semicolons; a file matching any one of
        // them is listed.
        File1->setPattern("*.bmp;*.wmf;*.jpg");
        connect(Drive1, &DriveList::Change, this, [this] { Dir1->setPath(Drive1->Drive()); });
        connect(Dir1, &DirList::Change, this, [this] { File1->setPath(Dir1->Path()); });
    }
    DriveList* Drive1;
    DirList* Dir1;
    FileList* File1;
};

class FileControls : public FormsTest {
protected:
    // Creates photos (with a subfolder old) and other, and puts one-byte files in them: three
    // pictures, a text file and a file named jpg with no extension.
    void SetUp() override {
        FormsTest::SetUp();
        root = dataDir().string();
        std::filesystem::create_directories(dataDir() / "photos" / "old");
        std::filesystem::create_directories(dataDir() / "other");
        for (const char* n :
             {"photos/Truck.BMP", "photos/van.jpg", "photos/plan.WMF", "photos/notes.txt", "photos/jpg", "other/x.bmp"})
            std::ofstream(dataDir() / n) << "x";
        // The drive list takes its roots from this provider instead of the system's drives.
        setDriveRootsProvider([this] { return std::vector<std::string>{"/", root + "/"}; });
    }
    void TearDown() override {
        // An empty provider is set again so later tests are not left with this test's roots.
        setDriveRootsProvider({});
        FormsTest::TearDown();
    }
    std::string root;
};

TEST_F(FileControls, PatternMatchesWithoutCase) {
    struct Case {
        const char* name;
        bool match;
    } cases[] = {{"Truck.BMP", true}, {"van.jpg", true}, {"plan.WMF", true},  {"notes.txt", false},
                 {"jpg", false},      {"a.jpeg", false}, {"x.bmp.txt", false}};
    for (const auto& c : cases) EXPECT_EQ(FileList::matchesPattern(c.name, "*.bmp;*.wmf;*.jpg"), c.match) << c.name;
    EXPECT_TRUE(FileList::matchesPattern("anything", "*.*"));
}

TEST_F(FileControls, DriveFolderAndFileListsFollowEachOther) {
    auto& f = Forms::get<frmGetPicture>();
    EXPECT_EQ(f.Drive1->ListCount(), 2);
    EXPECT_EQ(f.Drive1->List(1), root + "/");
    int dirChanges = 0;
    QObject::connect(f.Dir1, &DirList::Change, [&] { ++dirChanges; });
    // Choosing the test root as drive sets the folder list to that folder without a trailing
    // slash, firing one Change.
    f.Drive1->setDrive(root + "/");
    EXPECT_EQ(f.Dir1->Path(), root);
    EXPECT_EQ(dirChanges, 1);
    // The folder list: the chain down to the folder, then its subfolders by name.
    std::vector<std::string> entries;
    for (int i = 0; i < f.Dir1->ListCount(); ++i) entries.push_back(f.Dir1->List(i));
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[entries.size() - 2], root + "/other");
    EXPECT_EQ(entries.back(), root + "/photos");
    EXPECT_EQ(f.Dir1->List(f.Dir1->ListIndex()), root);

    f.Dir1->setPath(root + "/photos");
    std::vector<std::string> files;
    for (int i = 0; i < f.File1->ListCount(); ++i) files.push_back(f.File1->List(i));
    // Files are listed in name order regardless of case; notes.txt, jpg and the subfolder old are
    // left out.
    EXPECT_EQ(files, (std::vector<std::string>{"plan.WMF", "Truck.BMP", "van.jpg"}));
    EXPECT_EQ(f.File1->FileName(), "");
    // A name given in other case selects the listed file, and FileName returns it in its stored
    // case.
    f.File1->setFileName("truck.bmp");
    EXPECT_EQ(f.File1->FileName(), "Truck.BMP");
    f.File1->setPattern("*.jpg");
    EXPECT_EQ(f.File1->ListCount(), 1);

    EXPECT_THROW(f.Dir1->setPath(root + "/missing"), fu::sys::RuntimeError);
    try {
        // A path under the root "/" selects that root instead of failing.
        f.Drive1->setDrive("/nowhere-else");  // held by the root "/"
        EXPECT_EQ(f.Drive1->Drive(), "/");
    } catch (const fu::sys::RuntimeError&) {
        ADD_FAILURE() << "a path under a root selects that root";
    }
}

TEST_F(FileControls, DoubleClickOnAFolderOpensIt) {
    auto& f = Forms::get<frmGetPicture>();
    f.Dir1->setPath(root);
    // photos is the last entry of the root's listing.
    const int photos = f.Dir1->ListCount() - 1;
    emit f.Dir1->itemDoubleClicked(f.Dir1->item(photos));
    EXPECT_EQ(f.Dir1->Path(), root + "/photos");
    // The double click opens photos, and the file list follows through the folder list's Change to
    // show its three pictures.
    EXPECT_EQ(f.File1->ListCount(), 3);
}

}  // namespace
}  // namespace fu::forms::test
