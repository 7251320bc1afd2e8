// The asset window on a data folder whose lock file is written over while a workstation
// holds an asset open: the other workstation never gets in unseen, the holder's save is
// refused once, in words that say what happened, and nothing it had typed is written over
// another's save. A rename a rule of the database refuses says the rule's words.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <iterator>

#include "AssetTestSupport.h"
#include "HelperProcess.h"
#include "LockFileAttacks.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/TextBox.h"

namespace assets_test {
namespace {

using namespace fu::forms;
namespace fs = std::filesystem;

constexpr const char* kLost =
    "Could not save; the lock on this record was lost while the record was open: its lock file '";

// Answers every box with its usual first answer and keeps what it showed.
class Recorder final : public DialogResponder {
public:
    struct Shown {
        std::string prompt;
        int icon;
    };
    int msgBox(const MsgBoxRequest& r) override {
        shown.push_back({r.prompt, r.icon()});
        return r.buttons() == MbYesNo || r.buttons() == MbYesNoCancel ? IdYes : IdOK;
    }
    std::string inputBox(const InputBoxRequest& r) override {
        shown.push_back({r.prompt, 0});
        return answer;
    }
    std::vector<Shown> shown;
    std::string answer;
};

class AssetLockLoss : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        lock = folder + "/KD.ldb";
        recorder = std::make_shared<Recorder>();
        installDialogResponder(recorder);
    }
    void TearDown() override {
        installDialogResponder(dialogs);
        AssetTest::TearDown();
    }
    long idOf(const std::string& assetId) {
        return std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = '" + assetId + "'", "ID"));
    }
    // Opens the asset as the list does, straight into its window.
    frmInventoryMaint* open(long id) {
        auto& w = Forms::get<frmInventoryMaint>();
        w.Load();
        w.setDataID(id);
        w.setAddMode(false);
        w.Show();
        settle();
        return Forms::existing<frmInventoryMaint>();
    }
    // What the file holds, read without the engine: a lock file written over refuses the
    // engine's own sessions, the test's as well.
    std::string description(long id) {
        sqlite3* db = nullptr;
        std::string out = "none";
        if (sqlite3_open_v2((folder + "/KD.MDB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT Description FROM Vehicles WHERE ID = ?", -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, id);
            if (sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)
                                                        ? sqlite3_column_text(st, 0)
                                                        : reinterpret_cast<const unsigned char*>("Null"));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    std::string lock;
    std::shared_ptr<Recorder> recorder;
};

// Workstation A (this process) has PK-101 open for edit and has typed a new description;
// B is told the record is being updated elsewhere. Then A's entry in the lock file is
// lost, in each of four ways. B, trying again, is refused (the lock file's damage, or the
// record still held); where the bytes put back show the record free, B gets it and saves.
// A's OK then shows one message, the lost lock with its cause, writes nothing, and keeps
// the window with A's typing; Cancel closes it. The record never holds A's text.
TEST_F(AssetLockLoss, AWindowWhoseLockTheFileLostNeverSavesOverAnotherWorkstation) {
    const std::string backup = folder + "/backup.ldb";
    // What A is told became of its lock file, attack by attack.
    const std::string causes[] = {"written over with zeros", "written over with zeros", "written over with zeros",
                                  "written over: the record's entry in it is gone"};
    const auto& attacks = fu::test::lockFileAttacks();
    ASSERT_EQ(attacks.size(), std::size(causes));
    const long id = idOf("PK-101");
    const std::string before = description(id);
    for (std::size_t i = 0; i < attacks.size(); ++i) {
        const auto& c = attacks[i];
        SCOPED_TRACE(c.what);
        recorder->shown.clear();
        fu::test::HelperProcess b("workstation", "WS-B");
        ASSERT_EQ(b.call("data " + folder), "ok");
        ASSERT_EQ(b.call("window " + std::to_string(id)), "editable") << "B opens and leaves the asset first";
        ASSERT_EQ(b.call("cancel"), "closed");
        fs::copy_file(lock, backup, fs::copy_options::overwrite_existing);
        const std::vector<char> free = fu::test::rowLockTable(lock);
        auto* maint = open(id);
        ASSERT_NE(maint, nullptr);
        ASSERT_FALSE(maint->ReadOnly());
        const std::int64_t entry = fu::test::entryThatChanged(free, fu::test::rowLockTable(lock));
        ASSERT_GE(entry, 0) << "A's entry is in the table";
        ASSERT_EQ(b.call("window " + std::to_string(id)), "read-only");
        ASSERT_EQ(b.call("cancel"), "closed");
        ASSERT_TRUE(recorder->shown.empty());
        maint->Text9->setText("Typed By A");

        c.apply(lock, backup, entry);
        const std::string again = b.call("window " + std::to_string(id));
        EXPECT_EQ(again == "editable", c.rowShowsFree) << again;
        bool savedByB = false;
        if (again == "editable") {
            ASSERT_EQ(b.call("describe Saved by B"), "ok");
            ASSERT_EQ(b.call("ok"), "closed");
            savedByB = true;
        } else if (again == "read-only") {
            ASSERT_EQ(b.call("cancel"), "closed");
        } else {
            EXPECT_EQ(again, "closed");
        }
        EXPECT_EQ(description(id), savedByB ? "Saved By B" : before);

        maint->OKButton_Click();
        settle();
        ASSERT_EQ(recorder->shown.size(), 1u) << "one failure, one message";
        const std::string& box = recorder->shown[0].prompt;
        EXPECT_EQ(box.rfind(kLost + lock + "' was " + causes[i], 0), 0u) << box;
        EXPECT_EQ(recorder->shown[0].icon, MbExclamation);
        ASSERT_EQ(Forms::existing<frmInventoryMaint>(), maint) << "the window stays";
        EXPECT_EQ(maint->Text9->Text(), "Typed By A");
        EXPECT_EQ(description(id), savedByB ? "Saved By B" : before) << "A wrote nothing";
        maint->CancelButton_Click();
        settle();
        EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
        EXPECT_EQ(recorder->shown.size(), 1u);
        if (savedByB) {
            execute("UPDATE Vehicles SET Description = '" + before + "' WHERE ID = " + std::to_string(id));
        }
    }
}

// The lock file cut short while A holds the asset open: A's save is refused once, with
// the cause, and the window stays as it was (no second box, no window that closes itself
// for a record it "cannot re-read").
TEST_F(AssetLockLoss, ALockFileCutShortUnderTheHolderGivesOneMessage) {
    const long id = idOf("PK-101");
    const std::string before = description(id);
    auto* maint = open(id);
    ASSERT_NE(maint, nullptr);
    ASSERT_FALSE(maint->ReadOnly());
    maint->Text9->setText("Typed By A");
    fs::resize_file(lock, std::uintmax_t{2} << 20);
    maint->OKButton_Click();
    settle();
    ASSERT_EQ(recorder->shown.size(), 1u) << (recorder->shown.empty() ? "" : recorder->shown.back().prompt);
    EXPECT_EQ(recorder->shown[0].prompt.rfind(kLost + lock + "' was cut short. ", 0), 0u) << recorder->shown[0].prompt;
    ASSERT_EQ(Forms::existing<frmInventoryMaint>(), maint);
    EXPECT_EQ(description(id), before);
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
    EXPECT_EQ(recorder->shown.size(), 1u) << recorder->shown.back().prompt;
}

// The lock file cut short under a workstation that holds the asset open: another opens
// the asset and is refused, once, by the cause (the database cannot be used), and the
// window closes without a message of each of its data controls and one for a record it
// could not read.
TEST_F(AssetLockLoss, AnAssetOpenedWhileItsLockFileIsCutShortUnderAHolderGivesOneMessage) {
    const long id = idOf("PK-101");
    fu::test::HelperProcess b("workstation", "WS-B");
    ASSERT_EQ(b.call("data " + folder), "ok");
    ASSERT_EQ(b.call("window " + std::to_string(id)), "editable");
    fs::resize_file(lock, std::uintmax_t{2} << 20);
    EXPECT_EQ(open(id), nullptr) << "the window closed itself";
    ASSERT_EQ(recorder->shown.size(), 1u) << recorder->shown.back().prompt;
    EXPECT_NE(recorder->shown[0].prompt.find("cannot use the file '" + lock +
                                             "' (damaged: cut short to 2097152 bytes while the database is open)"),
              std::string::npos)
        << recorder->shown[0].prompt;
}

// A rule of the database's own (here a trigger that aborts any change of an asset's ID)
// rolls the rename back: the message gives the rule's words, not the duplicate-key text,
// and the asset keeps its ID.
TEST_F(AssetLockLoss, ARenameARuleOfTheDatabaseRefusesIsReportedWithTheRulesWords) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((folder + "/KD.MDB").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER audited BEFORE UPDATE OF [Asset ID] ON Vehicles BEGIN "
                               "SELECT RAISE(ABORT, 'asset IDs are audited and may not change'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const long id = idOf("PK-101");
    auto* maint = open(id);
    ASSERT_NE(maint, nullptr);
    recorder->answer = "PK-999";
    maint->cmdRename_Click();
    settle();
    ASSERT_EQ(recorder->shown.size(), 2u);
    EXPECT_EQ(recorder->shown[0].prompt, "Enter New Asset ID:");
    const std::string& box = recorder->shown[1].prompt;
    EXPECT_NE(box.find("The change was refused by a rule of the database: asset IDs are audited and may not change."),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find("duplicate"), std::string::npos) << box;
    EXPECT_NE(box.find("The Asset ID was not changed."), std::string::npos) << box;
    EXPECT_EQ(idOf("PK-101"), id);
}

}  // namespace
}  // namespace assets_test
