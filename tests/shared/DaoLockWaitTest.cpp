/*
 * Tests how GenericDAO waits out and reports locks on rows and files. A second workstation is a
 * HelperProcess called "dao holder" running as WS-B, which opens, edits, releases and closes rows
 * on command. The fake clock's onSleep hook fires at each pause inside the code under test, so a
 * test can count pauses and release the lock at a chosen one. The dialogs object queues the exact
 * message boxes expected, in order, and pending() confirms that each one was shown. DaoLockWait
 * opens its own workspace and database in SetUp and closes them in TearDown, while OpenInUse
 * covers a file held exclusively at open time.
 */
#include <gtest/gtest.h>

#include "DaoTestSupport.h"
#include "platform/db/dao/DaoConstants.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

// The text shown when the helper holds the row, since it runs as user Admin on workstation WS-B;
// expectCheckMessages appends kCheckWorkstation to it.
const std::string kHeldByWsB = "Could not update; currently locked by user 'Admin' on machine 'WS-B'.";
const std::string kCheckWorkstation =
    "\nCheck this person's workstation to make sure they exit their update.Then click OK to continue.";

// The fixture opens the database through OpenDatabaseRetry itself, so a failure to open stops the
// test before any lock is taken.
class DaoLockWait : public DaoSharedTest {
protected:
    void SetUp() override {
        DaoSharedTest::SetUp();
        // Every test here needs the helper process, because without its registration no second
        // workstation can be started.
        ASSERT_TRUE(daoHolderRegistered);
        std::string p = path;
        ASSERT_TRUE(GenericDAO::OpenDatabaseRetry(p, false, "Admin", "", ws, db));
    }
    void TearDown() override {
        // Closes in the reverse of the opening order: the recordset, then the database, then the
        // workspace.
        GenericTools::CloseObject(rs);
        GenericTools::CloseObject(db);
        GenericTools::CloseObject(ws);
        // Clears the sleep hook so that a callback capturing a finished test's locals is never
        // called by a later sleep.
        fakeClock().onSleep({});
        DaoSharedTest::TearDown();
    }
    // Reopens rs as a dynaset on the one Divisions row with that ID and returns the member itself,
    // so TearDown closes it even when the test does not.
    std::shared_ptr<fu::dao::Recordset>& row(long id) {
        rs = db->OpenRecordset("SELECT * FROM Divisions WHERE ID = " + std::to_string(id), fu::dao::dbOpenDynaset);
        return rs;
    }
    // Queues count identical information messages, one for each "check this workstation" report
    // that DaoEdit is expected to show.
    void expectCheckMessages(int count) {
        for (int i = 0; i < count; ++i) dialogs->expectMsgBox(kHeldByWsB + kCheckWorkstation, MbInformation, IdOK);
    }
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    std::shared_ptr<fu::dao::Recordset> rs;
};

// Pauses before the holder lets go, and the "check this workstation" messages seen.
struct Cadence {
    int pauses;
    int messages;
};
// The message count is the pause count divided by eleven, rounded down: 10 pauses give 0, 11 give
// 1, 22 give 2 and 23 still give 2.
const Cadence kCadences[] = {{2, 0}, {10, 0}, {11, 1}, {15, 1}, {22, 2}, {23, 2}};

TEST_F(DaoLockWait, DaoEditWaitsOutAnotherWorkstationWithAMessageAfterEveryEleventhConflict) {
    for (const auto& c : kCadences) {
        // A fresh helper for each cadence, so each run starts with the row newly locked by another
        // process.
        HelperProcess holder("dao holder", "WS-B");
        ASSERT_EQ(holder.call("open " + path), "ok");
        ASSERT_EQ(holder.call("edit Divisions 2"), "ok");
        // Both counts are taken relative to the clock's totals so far, because the fake clock
        // keeps counting across the loop.
        const int sleepsBefore = fakeClock().sleepCount();
        const long long msBefore = fakeClock().sleptMilliseconds();
        // count is the clock's running total of sleeps, so the lock is released on exactly the
        // c.pauses-th pause of this run and DaoEdit's next try must succeed.
        fakeClock().onSleep([&](int count) {
            if (count - sleepsBefore == c.pauses) {
                EXPECT_EQ(holder.call("release"), "ok");
            }
        });
        expectCheckMessages(c.messages);
        int err = -1;
        GenericDAO::DaoEdit(*row(2), err);
        EXPECT_EQ(err, 0) << c.pauses;
        EXPECT_EQ(rs->EditMode(), fu::dao::dbEditInProgress) << c.pauses;
        // This equals c.pauses only if DaoEdit tries again after each pause and stops at the first
        // success; one extra pause would show a wasted wait.
        EXPECT_EQ(fakeClock().sleepCount() - sleepsBefore, c.pauses) << "success on the first try after the release";
        // Each pause lasts one second, so 15 pauses come to 15000 ms.
        EXPECT_EQ(fakeClock().sleptMilliseconds() - msBefore, 1000LL * c.pauses);
        // Zero pending means every queued message was shown, no more and no fewer.
        EXPECT_EQ(dialogs->pending(), 0u) << c.pauses;
        // After the wait, the mouse pointer must be back at its default.
        EXPECT_EQ(screenPointer(), PointerDefault);
        // Cancels the edit before the helper closes, so no lock held by this process carries into
        // the next cadence.
        rs->CancelUpdate();
        GenericTools::CloseObject(rs);
        fakeClock().onSleep({});
        holder.call("close");
    }
}

TEST_F(DaoLockWait, DaoDeleteWaitsOutTheLockThenDeletesTheRow) {
    // Three cadences: 2 pauses with no message, 15 with one message and 23 with two.
    for (const auto& c : {kCadences[0], kCadences[3], kCadences[5]}) {
        HelperProcess holder("dao holder", "WS-B");
        ASSERT_EQ(holder.call("open " + path), "ok");
        // The row IDs come to 102, 115 and 123, with codes X2, X15 and X23, so no run deletes a
        // row that another run uses.
        const long id = c.pauses;  // a fresh row each time
        db->Execute("INSERT INTO Divisions (ID, [Division ID]) VALUES (" + std::to_string(100 + id) + ", 'X" +
                    std::to_string(id) + "')");
        ASSERT_EQ(holder.call("edit Divisions " + std::to_string(100 + id)), "ok");
        const int sleepsBefore = fakeClock().sleepCount();
        fakeClock().onSleep([&](int count) {
            if (count - sleepsBefore == c.pauses) {
                EXPECT_EQ(holder.call("release"), "ok");
            }
        });
        expectCheckMessages(c.messages);
        EXPECT_TRUE(GenericDAO::DaoDelete(*row(100 + id)));
        EXPECT_EQ(fakeClock().sleepCount() - sleepsBefore, c.pauses);
        // Asked through the helper, so the delete is checked as another process sees the file.
        EXPECT_EQ(holder.call("exists Divisions " + std::to_string(100 + id)), "no") << "seen from the other process";
        GenericTools::CloseObject(rs);
        fakeClock().onSleep({});
        holder.call("close");
    }
}

TEST_F(DaoLockWait, ALockHeldByAnotherWindowOfThisProgramIsReportedOnceAndFails) {
    // Another window of this program: a session of its own in this process.
    auto otherWs = fu::dao::DBEngine().CreateWorkspace("other window", "Admin", "");
    auto otherDb = otherWs->OpenDatabase(path);
    auto otherRs = otherDb->OpenRecordset("SELECT * FROM Divisions WHERE ID = 1", fu::dao::dbOpenDynaset);
    // This edit holds row 1 from a second session inside this same process, not from another
    // workstation.
    otherRs->Edit();

    // In the own-lock case each call shows one exclamation message and runs no waiting loop.
    dialogs->expectMsgBox(GenericDAO::kOwnLockMessage, MbExclamation, IdOK);
    int err = 0;
    GenericDAO::DaoEdit(*row(1), err);
    // The number DaoEdit hands back when it gives up on a row that this program holds.
    EXPECT_EQ(err, 3260);
    dialogs->expectMsgBox(GenericDAO::kOwnLockMessage, MbExclamation, IdOK);
    // DaoDelete reports the same lock and returns false without deleting anything.
    EXPECT_FALSE(GenericDAO::DaoDelete(*row(1)));
    EXPECT_EQ(fakeClock().sleepCount(), 0) << "no wait on ourselves";
    // All three Divisions rows of the fixture are still there.
    EXPECT_EQ(rowCount(path, "Divisions"), 3);
    // Ends the other session's edit first, then closes its recordset, database and workspace,
    // innermost first.
    otherRs->CancelUpdate();
    otherRs->Close();
    otherDb->Close();
    otherWs->Close();
}

// DaoEditPrompt reports a held row at once, giving the same number as the own-lock case; once the
// lock is released, the next call gets the row.
TEST_F(DaoLockWait, DaoEditPromptReportsALockAtOnceWithoutAQuestion) {
    HelperProcess holder("dao holder", "WS-B");
    ASSERT_EQ(holder.call("open " + path), "ok");
    ASSERT_EQ(holder.call("edit Divisions 3"), "ok");
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    int err = 0;
    GenericDAO::DaoEditPrompt(*row(3), err);
    EXPECT_EQ(err, 3260);
    // No pause at all, because the prompt variant never waits for the holder.
    EXPECT_EQ(fakeClock().sleepCount(), 0);
    holder.call("release");
    GenericDAO::DaoEditPrompt(*row(3), err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(rs->EditMode(), fu::dao::dbEditInProgress);
    rs->CancelUpdate();
}

TEST_F(DaoLockWait, AValueTheTableRefusesIsReportedOnceNotWaitedOnAndTheRowStaysPending) {
    auto& r = row(1);
    // AddNew starts a pending new row on the open recordset; row(1) only supplies the recordset.
    ASSERT_TRUE(GenericDAO::DaoAddNew(*r));
    r->Fields("Division ID").setValue(fu::db::Variant("D2"));  // the unique code of row 2
    const std::string desc =
        "The changes you requested to the table were not successful because they would create duplicate values "
        "in the index, primary key, or relationship. Change the data in the field or fields that contain "
        "duplicate data, remove the index, or redefine the index to permit duplicate entries and try again.";
    // The update failure is framed as "Unknown error #", then the number, then the engine's text,
    // then the Update Failed footer.
    dialogs->expectMsgBox("Unknown error #3022 during record update." + desc +
                              "\n\n** Update Failed **\nContact your System Administrator if this continues.",
                          MbCritical, IdOK);
    EXPECT_FALSE(GenericDAO::DaoUpdate(*r));
    // A refused value is not a lock, so DaoUpdate does not pause.
    EXPECT_EQ(fakeClock().sleepCount(), 0);
    EXPECT_EQ(r->EditMode(), fu::dao::dbEditAdd) << "the row is still pending, to be corrected";
    // Correcting the code on the row that is still pending lets the second update succeed, and the
    // table then holds four rows.
    r->Fields("Division ID").setValue(fu::db::Variant("D9"));
    EXPECT_TRUE(GenericDAO::DaoUpdate(*r));
    EXPECT_EQ(rowCount(path, "Divisions"), 4);
}

TEST_F(DaoLockWait, PromptPolicyReportsOtherFailuresAndOffersRetry) {
    // A read-only recordset refuses both; the engine's own number and text are framed.
    auto snapshot = db->OpenRecordset("SELECT * FROM Divisions", fu::dao::dbOpenSnapshot);
    long number = 0;
    std::string description;
    // The engine's own error for AddNew on a snapshot is captured first, so the expected messages
    // can quote its number and text exactly.
    try {
        snapshot->AddNew();
    } catch (const fu::sys::RuntimeError& e) {
        number = e.number();
        description = e.description();
    }
    // A zero number would mean AddNew did not fail, and the messages queued below would then be
    // wrong.
    ASSERT_NE(number, 0);
    const std::string failure = "Error #" + std::to_string(number) + "\n" + description +
                                "\n\nUnable to add new record. Contact your System Administrator if this continues.";
    // Two rounds: Retry on the first question repeats the failing AddNew and Cancel on the second
    // ends it, so DaoAddNew shows the failure twice.
    dialogs->expectMsgBox(failure, MbCritical, IdOK);
    dialogs->expectMsgBox("Try again to add record?", MbRetryCancel | MbExclamation, IdRetry);
    dialogs->expectMsgBox(failure, MbCritical, IdOK);
    dialogs->expectMsgBox("Try again to add record?", MbRetryCancel | MbExclamation, IdCancel);
    EXPECT_FALSE(GenericDAO::DaoAddNew(*snapshot));
    // After the cancelled retries, no edit is left in progress.
    EXPECT_EQ(snapshot->EditMode(), fu::dao::dbEditNone);

    long editNumber = 0;
    std::string editDescription;
    try {
        snapshot->Edit();
    } catch (const fu::sys::RuntimeError& e) {
        editNumber = e.number();
        editDescription = e.description();
    }
    ASSERT_NE(editNumber, 0);
    // Ruling out the lock number makes DaoEditPrompt take its general failure path rather than the
    // lock report.
    ASSERT_NE(editNumber, 3260);
    dialogs->expectMsgBox("Error #" + std::to_string(editNumber) + "\n" + editDescription, MbCritical, IdOK);
    dialogs->expectMsgBox("Try again to get record?", MbRetryCancel | MbExclamation, IdCancel);
    int err = 0;
    GenericDAO::DaoEditPrompt(*snapshot, err);
    // err carries the engine's own number back to the caller.
    EXPECT_EQ(err, editNumber);
    snapshot->Close();
}

// A row's window: the code box has the focus while the row's edit waits; the window puts
// it in the notes once the row is its own.
class frmHeldRow : public Form {
public:
    frmHeldRow() : Form("frmHeldRow") {
        resize(300, 120);
        txtCode = add<TextBox>("txtCode");
        txtCode->setGeometry(10, 10, 150, 24);
        txtNotes = add<TextBox>("txtNotes");
        txtNotes->setGeometry(10, 40, 150, 24);
    }
    TextBox* txtCode;
    TextBox* txtNotes;
};

// What the user types while an edit waits out another workstation's lock (window events
// run between its tries) reaches, in order, the box that has the focus once the row is
// taken, not the box that had it during the wait.
TEST_F(DaoLockWait, KeysTypedDuringTheWaitReachTheBoxThatHasTheFocusAfterIt) {
    HelperProcess holder("dao holder", "WS-B");
    ASSERT_EQ(holder.call("open " + path), "ok");
    ASSERT_EQ(holder.call("edit Divisions 2"), "ok");
    // Forms::get returns the window's single instance.
    auto& f = Forms::get<frmHeldRow>();
    f.Show();
    // settle lets pending window events run, so the shown window and its focus are in place before
    // the wait begins.
    settle();
    f.txtCode->SetFocus();
    settle();
    const int sleepsBefore = fakeClock().sleepCount();
    // Pauses 1 and 2 type text while the row is still held, and pause 3 releases it, so DaoEdit
    // succeeds on its next try after three pauses.
    fakeClock().onSleep([&](int count) {
        const int pause = count - sleepsBefore;
        if (pause == 1) fu::test::typeWindowText(&f, "Brake");
        if (pause == 2) fu::test::typeWindowText(&f, "s fixed");
        if (pause == 3) {
            EXPECT_EQ(holder.call("release"), "ok");
        }
    });
    int err = -1;
    GenericDAO::DaoEdit(*row(2), err);
    fakeClock().onSleep({});
    EXPECT_EQ(err, 0);
    // The typed keys were held back during the wait instead of being given to txtCode.
    EXPECT_EQ(f.txtCode->Text(), "") << "nothing reached the box that had the focus during the wait";
    f.txtNotes->SetFocus();
    settle();
    // Once the focus moves, settle delivers the held keys in order, "Brake" and then "s fixed".
    EXPECT_EQ(f.txtNotes->Text(), "Brakes fixed");
    EXPECT_EQ(f.txtCode->Text(), "");
    rs->CancelUpdate();
    holder.call("close");
    f.Unload();
}

// Counts Form_Unload calls, so a test can tell whether ending the program unloaded this window.
class frmWaiting : public Form {
public:
    frmWaiting() : Form("frmWaiting") {}
    int unloads = 0;

protected:
    void Form_Unload(bool&) override { ++unloads; }
};

// Fixture for a file that another process has opened exclusively; SetUp opens no database here.
class OpenInUse : public DaoSharedTest {
protected:
    void TearDown() override {
        fakeClock().onSleep({});
        DaoSharedTest::TearDown();
    }
    // The question that OpenDatabaseRetry asks, naming the database path.
    std::string question() const {
        return path +
               " is in use by another user or application. Answering No will terminate the application.\n\n"
               "Continue waiting?";
    }
};

TEST_F(OpenInUse, AFileHeldExclusivelyIsTriedEveryFiveSecondsAndYesWaitsElevenMorePauses) {
    HelperProcess holder("dao holder", "WS-B");
    // "openx" holds the whole file rather than a row, so an open from this process fails until the
    // helper closes it.
    ASSERT_EQ(holder.call("openx " + path), "ok");
    // The open is tried every five seconds, and the question comes after pauses 11 and 22. Each
    // Yes waits eleven more pauses, and the helper closes at pause 25. The open therefore succeeds
    // after 25 pauses of 5000 ms, which is 125000 ms.
    dialogs->expectMsgBox(question(), MbYesNo, IdYes);
    dialogs->expectMsgBox(question(), MbYesNo, IdYes);
    fakeClock().onSleep([&](int count) {
        if (count == 25) {
            EXPECT_EQ(holder.call("close"), "ok");
        }
    });
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    std::string p = path;
    ASSERT_TRUE(GenericDAO::OpenDatabaseRetry(p, false, "Admin", "", ws, db));
    EXPECT_EQ(fakeClock().sleepCount(), 25);
    EXPECT_EQ(fakeClock().sleptMilliseconds(), 25 * 5000LL);
    EXPECT_EQ(screenPointer(), PointerDefault);
    // ends counts program endings, and there are none here.
    EXPECT_EQ(ends, 0);
    GenericTools::CloseObject(db);
    GenericTools::CloseObject(ws);
}

TEST_F(OpenInUse, NoEndsTheProgramAtOnceWithoutUnloadingAnyWindow) {
    HelperProcess holder("dao holder", "WS-B");
    ASSERT_EQ(holder.call("openx " + path), "ok");
    // frmWaiting stays loaded, which shows that ending after No skips every Unload event.
    auto& w = Forms::get<frmWaiting>();
    w.Show();
    dialogs->expectMsgBox(question(), MbYesNo, IdNo);
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    std::string p = path;
    // No after the first eleven pauses ends the program, which shows up here as a ProgramEnded
    // exception.
    EXPECT_THROW(GenericDAO::OpenDatabaseRetry(p, false, "Admin", "", ws, db), ProgramEnded);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(fakeClock().sleepCount(), 11);
    // Both out-parameters are left null.
    EXPECT_EQ(ws, nullptr) << "the workspace was closed";
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(w.unloads, 0) << "no Unload event runs";
    EXPECT_TRUE(w.isLoaded());
}

}  // namespace
}  // namespace shared_test
