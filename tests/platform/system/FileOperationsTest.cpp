/*
 * Tests the fu::sys file helpers (the shell-style copy, rename and delete that ask and show
 * progress, and the plain copyFile, renameFile and deleteFile that throw RuntimeError) against
 * real files in the test data folder. Each test gets a freshly installed ScriptedFileOperationUi,
 * which answers questions from its queue and records titles, questions and progress windows. Some
 * tests also install an in-use probe or a DatabaseFileRules object. Files are found without regard
 * to letter case, and several tests check that an existing file keeps its spelling. TearDown
 * removes every hook so that no test sees another's.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ScriptedFileOperationUi.h"
#include "TestEnvironment.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RuntimeError.h"

namespace {

namespace fs = std::filesystem;
using fu::sys::RuntimeError;
namespace R = fu::sys::FileOpResult;

class FileOperationsTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        // A new UI object per test keeps counters such as windowsOpened and the recorded questions
        // at zero when each test starts.
        ui = std::make_shared<fu::test::ScriptedFileOperationUi>();
        fu::sys::installFileOperationUi(ui);
    }
    void TearDown() override {
        // Installing nullptr clears each hook a test may have set, so a probe or rules object
        // cannot carry into the next test.
        fu::sys::installFileOperationUi(nullptr);
        fu::sys::installFileInUseProbe(nullptr);
        fu::sys::installDatabaseFileRules(nullptr);
        if (ui) {
            // A test must use up every answer it scripts; one left over means a question the test
            // expected was never asked.
            EXPECT_TRUE(ui->answers.empty()) << "a scripted answer was not asked for";
        }
        FuTest::TearDown();
    }

    // Creates any missing parent folders first, and writes in binary so the content reads back
    // byte for byte; returns the full path as a string.
    std::string write(const std::string& name, const std::string& content) {
        const fs::path p = dataDir() / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Lists only the folder's direct entries, as a set so comparisons ignore order; it throws if
    // the folder does not exist.
    std::set<std::string> names(const fs::path& folder) const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    }
    // Makes the engine report the named files as held by a session.
    void holdInEngine(std::set<std::string> held) {
        // The lambda holds its own copy of the set and matches exact strings. In the tests that
        // pass a differently cased path to an operation and still expect a refusal, the probe must
        // be called with the file's on-disk spelling.
        fu::sys::installFileInUseProbe([held](const std::string& p) { return held.count(p) > 0; });
    }

    std::shared_ptr<fu::test::ScriptedFileOperationUi> ui;
};

TEST_F(FileOperationsTest, CopyCreatesMissingFoldersAndShowsProgressToTheEnd) {
    // 3 << 20 is 3,145,728 bytes, large enough to be copied in several chunks, so progress is
    // reported more than once.
    const auto src = write("KD.MDB", std::string(3 << 20, 'x'));  // several chunks
    const auto target = (dataDir() / "Tollbraken Software" / "KD" / "KD.MDB").string();
    EXPECT_EQ(fu::sys::shellFileCopy(src, target), R::Done);
    EXPECT_EQ(read(target), read(src));
    EXPECT_TRUE(ui->questions.empty());
    EXPECT_EQ(ui->windowsOpened, 1);
    EXPECT_EQ(ui->windowsOpen, 0) << "the progress window is closed afterwards";
    EXPECT_EQ(ui->lastDone, 3 << 20);
    EXPECT_EQ(ui->lastTotal, 3 << 20);
    // Only KD.MDB is present, so no work file stays beside the finished copy, and both missing
    // folder levels were created.
    EXPECT_EQ(names(dataDir() / "Tollbraken Software" / "KD"), std::set<std::string>{"KD.MDB"});
}

TEST_F(FileOperationsTest, CancelLeavesNoPartialTarget) {
    const auto src = write("src/KD.MDB", std::string(3 << 20, 'y'));
    const auto target = dataPath("copy/KD.MDB");
    // With cancelAtUpdate 1 the copy stops at its first progress update, before any data; with 2
    // it stops at the next one, part-way through the 3 MiB.
    for (int at : {1, 2}) {  // before the first byte, and half-way
        // The update counter is reset so that the second pass counts from zero again.
        ui->updates = 0;
        ui->cancelAtUpdate = at;
        EXPECT_EQ(fu::sys::shellFileCopy(src, target), R::Cancelled) << at;
        EXPECT_FALSE(fs::exists(target)) << at;
        // names() would throw if "copy" were missing, so this also shows that the target folder is
        // created before the cancel and is kept afterwards.
        EXPECT_TRUE(names(dataDir() / "copy").empty()) << "no work file is left behind";
    }
}

TEST_F(FileOperationsTest, CancelledReplaceKeepsTheExistingTarget) {
    const auto src = write("new/KD.MDB", std::string(3 << 20, 'n'));
    const auto old = write("old/KD.MDB", "the old database");
    // Yes to the replace question, then a cancel part-way through. The old content survives only
    // if the copy goes to a separate file and replaces the target at the end.
    ui->answers = {true};  // replace: Yes
    ui->cancelAtUpdate = 2;
    EXPECT_EQ(fu::sys::shellFileCopy(src, old), R::Cancelled);
    EXPECT_EQ(read(old), "the old database");
    EXPECT_EQ(names(dataDir() / "old"), std::set<std::string>{"KD.MDB"});
}

TEST_F(FileOperationsTest, CopyOntoDifferentlyCasedFileReplacesIt) {
    const auto src = write("cd/kd.mdb", "fresh");
    write("data/KD.MDB", "stale");
    ui->answers = {true};
    // The target is spelled kd.mdb while the file on disk is KD.MDB. It still counts as an
    // existing file, so the replace question is asked.
    EXPECT_EQ(fu::sys::shellFileCopy(src, dataPath("data/kd.mdb")), R::Done);
    ASSERT_EQ(ui->questions.size(), 1u);
    EXPECT_EQ(ui->titles[0], "Confirm File Replace");
    EXPECT_NE(ui->questions[0].find("KD.MDB"), std::string::npos) << "the question names the real file";
    // The replaced file keeps its on-disk spelling, KD.MDB, rather than the spelling passed in.
    EXPECT_EQ(names(dataDir() / "data"), std::set<std::string>{"KD.MDB"}) << "never a second file";
    EXPECT_EQ(read(dataDir() / "data" / "KD.MDB"), "fresh");
}

TEST_F(FileOperationsTest, NoToReplaceIsCancelledAndChangesNothing) {
    const auto src = write("a/Copy of KD.mdb", "new");
    const auto dst = write("b/Copy of KD.mdb", "old");
    ui->answers = {false};
    EXPECT_EQ(fu::sys::shellFileCopy(src, dst), R::Cancelled);
    EXPECT_EQ(read(dst), "old");
    // No is answered before any progress window opens, so nothing is shown.
    EXPECT_EQ(ui->windowsOpened, 0);
}

TEST_F(FileOperationsTest, CopyIntoAFolderKeepsTheSourceName) {
    const auto src = write("a/KD_USERS.MDB", "users");
    fs::create_directories(dataDir() / "b");
    // When the target is an existing folder, the file is placed inside it under the source's name.
    EXPECT_EQ(fu::sys::shellFileCopy(src, dataPath("b")), R::Done);
    EXPECT_EQ(read(dataDir() / "b" / "KD_USERS.MDB"), "users");
}

TEST_F(FileOperationsTest, CopyFailures) {
    const auto src = write("KD.MDB", "x");
    EXPECT_EQ(fu::sys::shellFileCopy(dataPath("missing.mdb"), dataPath("t.mdb")), R::NotFound);
    // kd.mdb and KD.MDB name one file because case is ignored, so the copy is refused as SameFile
    // and the source keeps its content.
    EXPECT_EQ(fu::sys::shellFileCopy(src, dataPath("kd.mdb")), R::SameFile);
    EXPECT_EQ(read(src), "x");
    // A file where a target folder should be.
    write("blocker", "");
    // A path through a file cannot be created. Only the outcome is checked: some failure code,
    // neither success nor a cancel.
    const int code = fu::sys::shellFileCopy(src, dataPath("blocker/KD.MDB"));
    EXPECT_NE(code, R::Done);
    EXPECT_NE(code, R::Cancelled);
}

TEST_F(FileOperationsTest, BackslashSeparatedPathsWork) {
    write("src/KD_SANDS.MDB", "queries");
    // Both paths use backslashes after the data folder, and the copy must still find the source
    // and build the dst folder.
    const std::string from = dataDir().string() + "\\src\\KD_SANDS.MDB";
    const std::string to = dataDir().string() + "\\dst\\KD_SANDS.MDB";
    EXPECT_EQ(fu::sys::shellFileCopy(from, to), R::Done);
    EXPECT_EQ(read(dataDir() / "dst" / "KD_SANDS.MDB"), "queries");
}

TEST_F(FileOperationsTest, TargetHeldByTheEngineIsInUse) {
    const auto src = write("new/KD.MDB", "new");
    const auto dst = write("data/KD.MDB", "open in a session");
    holdInEngine({dst});
    try {
        // The probe holds the path as written (data/KD.MDB), while the copy is given data/kd.mdb.
        fu::sys::shellFileCopy(src, dataPath("data/kd.mdb"));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        // The refusal comes as a thrown RuntimeError, not as a result code, and it happens before
        // the replace question, so no answer was scripted.
        EXPECT_EQ(e.number(), 70);
    }
    EXPECT_EQ(read(dst), "open in a session");
    EXPECT_TRUE(ui->questions.empty());
}

// The engine's rules for database files, recorded: every copy reads its source under
// the read hold and ends in putInPlace; every move and removal holds the file and takes
// its journal along.
class RecordingRules final : public fu::sys::DatabaseFileRules {
public:
    // watched is the path the read hold's release checks. The test passes the copy's target, to
    // show that the source stays held until the copy is in place.
    explicit RecordingRules(std::string watched) : watched_(std::move(watched)) {}
    std::vector<std::string> calls;
    bool targetThereWhenReadHoldWent = false;
    std::shared_ptr<void> holdToRead(const std::string& source) override {
        calls.push_back("read " + fs::path(source).filename().string());
        // A shared_ptr holding nullptr with a custom deleter still calls that deleter when the
        // last owner lets go. The moment the hold ends is therefore the moment the target's
        // existence is recorded.
        return std::shared_ptr<void>(nullptr, [this](void*) { targetThereWhenReadHoldWent = fs::exists(watched_); });
    }
    std::shared_ptr<void> holdToMove(const std::string& path) override {
        calls.push_back("move " + fs::path(path).filename().string());
        // An empty shared_ptr has no deleter, so the move hold records only its call.
        return nullptr;
    }
    int putInPlace(const std::string& work, const std::string& target) override {
        calls.push_back("put " + fs::path(target).filename().string());
        // Renames the work file onto the target itself, giving 0 on success and otherwise the
        // errno the rename left.
        return ::rename(work.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    void dropJournal(const std::string& path) override {
        calls.push_back("drop " + fs::path(path).filename().string());
    }

private:
    std::string watched_;
};

TEST_F(FileOperationsTest, CopiesMovesAndRemovalsGoThroughTheDatabaseFileRules) {
    const auto src = write("data/KD.MDB", "live");
    auto rules = std::make_shared<RecordingRules>(dataPath("Copy of KD.mdb"));
    fu::sys::installDatabaseFileRules(rules);
    // The source is given as data/kd.mdb but recorded as "read KD.MDB", so the rules receive the
    // on-disk spelling.
    EXPECT_EQ(fu::sys::shellFileCopy(dataPath("data/kd.mdb"), dataPath("Copy of KD.mdb")), R::Done);
    EXPECT_TRUE(rules->targetThereWhenReadHoldWent) << "the source is held until the copy is in place";
    // The plain copy replaces the existing copy without a question, which is why only one answer
    // is scripted, for the later delete.
    fu::sys::copyFile(src, dataPath("Copy of KD.mdb"));
    EXPECT_EQ(fu::sys::shellFileRename(dataPath("Copy of KD.mdb"), "Old_KD.mdb"), R::Done);
    fu::sys::renameFile(dataPath("Old_KD.mdb"), "Older_KD.mdb");
    ui->answers = {true};
    EXPECT_EQ(fu::sys::shellFileDelete(dataPath("Older_KD.mdb")), R::Done);
    write("Gone.mdb", "x");
    fu::sys::deleteFile(dataPath("Gone.mdb"));
    // Trace: each copy gives read then put; each rename gives move of the old name, put of the new
    // name and drop of the old journal; each delete gives move then drop, with no put.
    EXPECT_EQ(rules->calls,
              (std::vector<std::string>{"read KD.MDB", "put Copy of KD.mdb", "read KD.MDB", "put Copy of KD.mdb",
                                        "move Copy of KD.mdb", "put Old_KD.mdb", "drop Copy of KD.mdb",
                                        "move Old_KD.mdb", "put Older_KD.mdb", "drop Old_KD.mdb", "move Older_KD.mdb",
                                        "drop Older_KD.mdb", "move Gone.mdb", "drop Gone.mdb"}));
    EXPECT_EQ(read(dataPath("data/KD.MDB")), "live");
    EXPECT_FALSE(fs::exists(dataPath("Older_KD.mdb")));
}

// A file the engine holds in use is never replaced, whatever the rules say of it: the
// rules' own refusal (error 70) leaves the target as it was and no work file behind.
TEST_F(FileOperationsTest, ATargetTheRulesRefuseKeepsItsContentAndNoWorkFileStays) {
    // Holds nothing, and turns down every putInPlace with the 70 and "Permission denied" that a
    // RuntimeError carries.
    struct Refusing final : fu::sys::DatabaseFileRules {
        std::shared_ptr<void> holdToRead(const std::string&) override { return nullptr; }
        std::shared_ptr<void> holdToMove(const std::string&) override { return nullptr; }
        int putInPlace(const std::string&, const std::string&) override { throw RuntimeError(70, "Permission denied"); }
        void dropJournal(const std::string&) override {}
    };
    fu::sys::installDatabaseFileRules(std::make_shared<Refusing>());
    const auto src = write("office/KD.MDB", "office");
    const auto dst = write("laptop/KD.MDB", "laptop");
    ui->answers = {true};
    try {
        // Yes is answered to the replace question, so the rules' refusal is reached only after the
        // copy has been made.
        fu::sys::shellFileCopy(src, dst);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 70);
    }
    EXPECT_EQ(read(dst), "laptop");
    // Only KD.MDB is left in laptop, so the work file was removed on the way out of the throw.
    EXPECT_EQ(names(dataDir() / "laptop"), std::set<std::string>{"KD.MDB"});
}

TEST_F(FileOperationsTest, WithNothingInstalledQuestionsAreDeclined) {
    // With no UI installed, any question counts as answered No.
    fu::sys::installFileOperationUi(nullptr);
    const auto src = write("a/KD.MDB", "new");
    const auto dst = write("b/KD.MDB", "old");
    EXPECT_EQ(fu::sys::shellFileCopy(src, dst), R::Cancelled);
    EXPECT_EQ(fu::sys::shellFileDelete(dst), R::Cancelled);
    EXPECT_EQ(read(dst), "old");
    // The new c folder has no file to replace and there is nothing to ask, so the copy runs to the
    // end without a UI.
    EXPECT_EQ(fu::sys::shellFileCopy(src, dataPath("c/KD.MDB")), R::Done) << "a copy that asks nothing goes ahead";
}

TEST_F(FileOperationsTest, DeleteAsksAndHonoursTheAnswer) {
    const auto f = write("Old_KD.mdb", "kept copy");
    // The first delete is answered No and the second Yes.
    ui->answers = {false, true};
    EXPECT_EQ(fu::sys::shellFileDelete(dataPath("OLD_KD.MDB")), R::Cancelled);
    EXPECT_TRUE(fs::exists(f));
    EXPECT_EQ(fu::sys::shellFileDelete(dataPath("OLD_KD.MDB")), R::Done);
    EXPECT_FALSE(fs::exists(f));
    ASSERT_EQ(ui->questions.size(), 2u);
    EXPECT_EQ(ui->titles[0], "Confirm File Delete");
    // The question quotes the on-disk spelling, Old_KD.mdb, although the call spelled it
    // OLD_KD.MDB.
    EXPECT_EQ(ui->questions[0], "Are you sure you want to delete 'Old_KD.mdb'?");
    // The file is already gone, so the third call ends as NotFound.
    EXPECT_EQ(fu::sys::shellFileDelete(dataPath("OLD_KD.MDB")), R::NotFound);
}

TEST_F(FileOperationsTest, DeleteOfAHeldFileIsRefusedBeforeAsking) {
    const auto f = write("KD.MDB", "open");
    holdInEngine({f});
    // No answer is scripted: the held check comes before the question, and TearDown would fail if
    // an answer went unused.
    EXPECT_THROW(fu::sys::shellFileDelete(f), RuntimeError);
    EXPECT_TRUE(fs::exists(f));
    EXPECT_TRUE(ui->questions.empty());
}

TEST_F(FileOperationsTest, RenameCases) {
    const auto db = write("KD.mdb", "database");
    // To a new name given without a folder: stays in the source's folder, asks nothing.
    EXPECT_EQ(fu::sys::shellFileRename(db, "Old_KD.mdb"), R::Done);
    // A bare new name stays in the source's folder, data.
    EXPECT_EQ(read(dataDir() / "Old_KD.mdb"), "database");
    EXPECT_FALSE(fs::exists(db));
    // A change of letter case only: no question, the new spelling.
    EXPECT_EQ(fu::sys::shellFileRename(dataPath("old_kd.MDB"), dataPath("OLD_KD.MDB")), R::Done);
    // Only the case changes, so no replace question is asked and the file takes the new spelling.
    EXPECT_EQ(names(dataDir()), std::set<std::string>{"OLD_KD.MDB"});
    // Onto another existing file: No keeps both, Yes replaces.
    write("kd.mdb", "other");
    // No to the first rename onto kd.mdb and Yes to the second.
    ui->answers = {false, true};
    EXPECT_EQ(fu::sys::shellFileRename(dataPath("OLD_KD.MDB"), dataPath("KD.MDB")), R::Cancelled);
    EXPECT_EQ(names(dataDir()), (std::set<std::string>{"OLD_KD.MDB", "kd.mdb"}));
    EXPECT_EQ(fu::sys::shellFileRename(dataPath("OLD_KD.MDB"), dataPath("KD.MDB")), R::Done);
    // The surviving file keeps the replaced file's spelling, kd.mdb, but now holds the renamed
    // file's content.
    EXPECT_EQ(names(dataDir()), std::set<std::string>{"kd.mdb"});
    EXPECT_EQ(read(dataDir() / "kd.mdb"), "database");
    EXPECT_EQ(fu::sys::shellFileRename(dataPath("none.mdb"), dataPath("x.mdb")), R::NotFound);
}

TEST_F(FileOperationsTest, RenameOfAHeldFileIsInUse) {
    const auto db = write("KD.mdb", "database");
    holdInEngine({db});
    try {
        fu::sys::shellFileRename(db, dataPath("Old_KD.mdb"));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 70);
    }
    EXPECT_TRUE(fs::exists(db));
}

TEST_F(FileOperationsTest, PlainStatementsRaiseTheRuntimeNumbers) {
    const auto src = write("KD.mdb", "source");
    write("copy/COPY OF KD.MDB", "old");
    // Both returns must deduce one type, so e.number() is a long like 0L. A result of 0 means the
    // call threw nothing.
    const auto number = [](auto&& f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0L;
    };
    // The plain copy replaces without asking, under the existing name.
    EXPECT_EQ(number([&] { fu::sys::copyFile(src, dataPath("copy/Copy of KD.mdb")); }), 0);
    // The plain copy replaced COPY OF KD.MDB without asking and kept its spelling.
    EXPECT_EQ(names(dataDir() / "copy"), std::set<std::string>{"COPY OF KD.MDB"});
    EXPECT_EQ(read(dataDir() / "copy" / "COPY OF KD.MDB"), "source");
    EXPECT_TRUE(ui->questions.empty());

    // Each case runs one plain call and expects the runtime number that fits its description. The
    // last case spells the existing file in lower case, and it still counts as existing.
    struct Case {
        const char* what;
        std::function<void()> run;
        long number;
    } cases[] = {
        {"copy of a missing file", [&] { fu::sys::copyFile(dataPath("no.mdb"), dataPath("x.mdb")); }, 53},
        {"copy into a missing folder", [&] { fu::sys::copyFile(src, dataPath("nowhere/x.mdb")); }, 76},
        {"delete of a missing file", [&] { fu::sys::deleteFile(dataPath("no.mdb")); }, 53},
        {"rename of a missing file", [&] { fu::sys::renameFile(dataPath("no.mdb"), dataPath("x.mdb")); }, 53},
        {"rename onto an existing file", [&] { fu::sys::renameFile(src, dataPath("copy/copy of kd.mdb")); }, 58},
    };
    for (const auto& c : cases) EXPECT_EQ(number(c.run), c.number) << c.what;

    // Both the source and the copy are held from here on. Each of the three calls below reaches a
    // held file, and each expects 70.
    holdInEngine({src, (dataDir() / "copy" / "COPY OF KD.MDB").string()});
    // Spelled kd.MDB, the path still reaches the held KD.mdb.
    EXPECT_EQ(number([&] { fu::sys::deleteFile(dataPath("kd.MDB")); }), 70);
    EXPECT_EQ(number([&] { fu::sys::renameFile(src, dataPath("y.mdb")); }), 70);
    EXPECT_EQ(number([&] { fu::sys::copyFile(src, dataPath("copy/Copy of KD.mdb")); }), 70);
    EXPECT_TRUE(fs::exists(src));

    fu::sys::installFileInUseProbe(nullptr);
    // The probe is gone. A rename that only changes the case is allowed, unlike the rename onto
    // another existing file above.
    EXPECT_EQ(number([&] { fu::sys::renameFile(dataPath("KD.MDB"), dataPath("Kd.Mdb")); }), 0);
    EXPECT_TRUE(fs::exists(dataDir() / "Kd.Mdb"));
    // KD.MDB now finds the file spelled Kd.Mdb and deletes it.
    EXPECT_EQ(number([&] { fu::sys::deleteFile(dataPath("KD.MDB")); }), 0);
    EXPECT_FALSE(fs::exists(dataDir() / "Kd.Mdb"));
}

TEST_F(FileOperationsTest, ExistsClearAttributesMakesAReadOnlyCopyWritable) {
    const auto f = write("KD_LISTS.MDB", "lists");
    // Only read bits are left, so the owner can no longer write the file.
    fs::permissions(f, fs::perms::owner_read | fs::perms::group_read);
    // Found through a differently cased name; the call returns true and gives the owner write
    // permission back.
    EXPECT_TRUE(fu::sys::fileExistsClearAttributes(dataPath("kd_lists.mdb")));
    EXPECT_NE(fs::status(f).permissions() & fs::perms::owner_write, fs::perms::none);
    // A missing file gives false.
    EXPECT_FALSE(fu::sys::fileExistsClearAttributes(dataPath("KD_USERS.MDB")));
    EXPECT_TRUE(fu::sys::fileExists(dataPath("Kd_Lists.Mdb")));
    EXPECT_FALSE(fu::sys::fileExists(dataDir().string())) << "a folder is no file";
}

}  // namespace
