/*
 * Tests the recordset layer over a Vehicles table that, as the assertions expect, starts with rows
 * 1 to 3 whose codes are C1 to C3 and descriptions 'Vehicle N'. Each test opens sessions with
 * open() and recordsets with query(), writes fields, calls Update, CancelUpdate or Move, and
 * checks when a row lock is taken, kept or released. It also checks the error number and text of
 * each refusal and the EditMode left behind. A HelperProcess acts as a second workstation named
 * WS-B and answers text commands with 'ok' or 'error N'. Client cursors are checked to take no
 * lock and to show rows as of Open.
 */
#include <gtest/gtest.h>

#include "AdoFixture.h"
#include "HelperProcess.h"

namespace fu::ado::test {
namespace {

using fu::db::Variant;
using fu::test::HelperProcess;

// Reads column 2, the third column, of the stored row through the session rather than a recordset,
// so a test sees what was actually saved.
std::string description(fu::db::Session& s, long long id) { return s.readRow("Vehicles", id).value()[2].toText(); }

TEST_F(AdoTest, APessimisticFirstWriteOnARowHeldElsewhereFailsAndChangesNothing) {
    HelperProcess other("engine", "WS-B");
    // The helper opens the same file and locks row 2 before this program touches it, so the
    // conflict below is held by another workstation.
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("lock Vehicles 2"), "ok");
    auto c = open();
    c->BeginTrans();
    auto rs = query(c, "SELECT * FROM Vehicles WHERE ID = 2");
    const Variant old = rs->Fields("Description").Value();
    // Written back unchanged, as the record-lock probe does: the lock is still asked for.
    auto e = adoErrorOf([&] { rs->Fields("Description") = old; });
    ASSERT_TRUE(e);
    // Only the number is checked; the next checks say it counts as a lock conflict that is not
    // held by this program.
    EXPECT_EQ(e->number(), hr(0x80040E20u));
    EXPECT_TRUE(e->isLockConflict());
    EXPECT_FALSE(e->heldByThisProgram());
    // The refused write leaves no edit open, so there is nothing to cancel before the rollback.
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(c->Errors().Count(), 1);
    // The one error on the connection names the holding machine, WS-B, in its description.
    EXPECT_NE(c->Errors()[0].Description.find("WS-B"), std::string::npos);
    c->RollbackTrans();
    // The helper still reads the original description, so the refused write changed nothing.
    EXPECT_EQ(other.call("get Vehicles 2 2"), "ok Vehicle 2");

    // Free row: the write takes the lock, the other workstation is refused until Update.
    auto free = query(c, "SELECT * FROM Vehicles WHERE ID = 3");
    free->Fields("Description") = free->Fields("Description").Value();
    EXPECT_EQ(free->EditMode(), adEditInProgress);
    // The reply must start with 'error 3260': rfind with position 0 only matches at the start of
    // the string.
    EXPECT_EQ(other.call("lock Vehicles 3").rfind("error 3260", 0), 0u);
    free->Update();
    // Update ends the edit and frees row 3, so the helper's second lock succeeds.
    EXPECT_EQ(other.call("lock Vehicles 3"), "ok");
}

TEST_F(AdoTest, LockErrorsOfTwoSessionsOfThisProgramSayTheHolderIsThisProgram) {
    auto a = open();
    auto b = open();
    auto ra = query(a, "SELECT * FROM Vehicles WHERE ID = 1");
    // rb is opened keyset and optimistic, while ra keeps query's default arguments, under which
    // the write at the next line takes the row lock.
    auto rb = query(b, "SELECT * FROM Vehicles WHERE ID = 1", adOpenKeyset, adLockOptimistic);
    ra->Fields("Code") = Variant("A");
    // Optimistic: the write is kept, the Update is refused naming the holder.
    rb->Fields("Code") = Variant("B");
    auto e = adoErrorOf([&] { rb->Update(); });
    ASSERT_TRUE(e);
    // Unlike the pessimistic refusal in the test above, this carries a different number and a
    // description naming this machine through computerName().
    EXPECT_EQ(e->number(), hr(0x80004005u));
    EXPECT_TRUE(e->heldByThisProgram());
    EXPECT_NE(e->description().find("locked by user 'Admin' on machine '" + fu::sys::computerName() + "'"),
              std::string::npos)
        << e->description();
    EXPECT_EQ(rb->EditMode(), adEditInProgress);  // kept for a retry
    // A Delete through a fresh optimistic recordset on b meets the same lock and is refused the
    // same way.
    auto del =
        adoErrorOf([&] { query(b, "SELECT * FROM Vehicles WHERE ID = 1", adOpenKeyset, adLockOptimistic)->Delete(); });
    ASSERT_TRUE(del);
    EXPECT_EQ(del->number(), hr(0x80004005u));
    EXPECT_TRUE(del->heldByThisProgram());
    // ra's Update saves Code 'A' and frees row 1.
    ra->Update();
    // Once the row is free the retry meets ra's save, made after rb read the row: a
    // conflict, not a lock, so nothing waits on it and ra's save is not overwritten.
    auto changed = adoErrorOf([&] { rb->Update(); });
    ASSERT_TRUE(changed);
    // This number means the row changed after rb read it, not a lock, so isLockConflict is false.
    EXPECT_EQ(changed->number(), hr(0x80040E38u));
    EXPECT_FALSE(changed->isLockConflict());
    // Read again, the retry succeeds.
    rb->CancelUpdate();
    rb->Requery();
    rb->Fields("Code") = Variant("B");
    rb->Update();
    // A fresh read-only static recordset on a reads the row that b's retry saved.
    EXPECT_EQ(query(a, "SELECT Code FROM Vehicles WHERE ID = 1", adOpenStatic, adLockReadOnly)
                  ->Fields("Code")
                  .Value()
                  .toText(),
              "B");
}

TEST_F(AdoTest, RefusedValuesHaveTheirOwnNumbersAndAreNeverLockErrors) {
    auto c = open();
    auto td = fu::db::TableDef{"Codes", {fu::db::test::col("Code", fu::db::JetType::Text, 4)}, {}};
    // The index on Code is what makes the second 'A' below a duplicate.
    td.indexes.push_back(fu::db::IndexDef{"ByCode", {{"Code", false}}, false, true, false, false});
    c->session().createTable(td);
    c->Execute("INSERT INTO Codes (Code) VALUES ('A')");
    auto rs = query(c, "SELECT * FROM Codes", adOpenKeyset, adLockOptimistic);
    // Each case pairs a refused value with the error number and description text it must carry.
    struct Case {
        Variant value;
        std::int32_t number;
        const char* says;
    };
    std::int32_t duplicateNative = 0;
    // 'TOOLONG' is 7 characters for a column of size 4; 'A' repeats the row inserted above.
    for (const Case& k : {Case{Variant("TOOLONG"), hr(0x80040E21u), "field is too small"},
                          Case{Variant("A"), hr(0x80040E2Fu), "duplicate values"}}) {
        rs->AddNew();
        rs->Fields("Code") = k.value;
        auto e = adoErrorOf([&] { rs->Update(); });
        ASSERT_TRUE(e) << k.value.debugText();
        EXPECT_EQ(e->number(), k.number);
        EXPECT_FALSE(e->isLockConflict());
        EXPECT_NE(e->description().find(k.says), std::string::npos) << e->description();
        // A refused Update keeps the add open in EditMode adEditAdd, so CancelUpdate is needed
        // before the next AddNew.
        EXPECT_EQ(rs->EditMode(), adEditAdd);
        // The duplicate's native error is kept to compare against the list of codes below.
        if (k.number == hr(0x80040E2Fu)) duplicateNative = e->nativeError();
        rs->CancelUpdate();
    }
    // The duplicate's native code is our own: none of the codes the open routine or a
    // lock-wait loop acts on.
    for (std::uint32_t code :
         {0x80004005u, 0x80040E21u, 0x80040E20u, 0xE022F8EDu, 0xDFFEFC00u, 0xFC02FC02u, 0xDF91F11Eu}) {
        EXPECT_NE(duplicateNative, hr(code));
    }
    // Both adds were refused and cancelled, so only the row inserted with Execute remains.
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(AdoTest, MoveZeroSavesAPendingEditAndAddNewShowsItsRow) {
    auto c = open();
    auto rs = query(c, "SELECT * FROM Vehicles ORDER BY ID");
    auto source = query(c, "SELECT * FROM Vehicles WHERE ID = 3", adOpenForwardOnly, adLockReadOnly);
    rs->Fields("Code") = source->Fields("Code");  // the value, not the field, is copied
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "C3");
    rs->Fields("Description") = Variant("saved by Move 0");
    // Move(0) stays on row 1 but still ends the pending edit and saves it.
    rs->Move(0);
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(description(c->session(), 1), "saved by Move 0");
    rs->MoveNext();
    rs->Fields("Description") = Variant("saved by MoveNext");
    // Moving off row 2 saves its edit first, then lands on row 3.
    rs->MoveNext();
    EXPECT_EQ(description(c->session(), 2), "saved by MoveNext");
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 3);

    rs->AddNew();
    // AddNew already shows the new row's ID before Update, and Update keeps that same row current.
    const auto id = rs->Fields("ID").Value().toLong();
    rs->Fields("Code") = Variant("NEW");
    rs->Update();
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), id);
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "NEW");
    // Three starting rows plus the saved new one.
    EXPECT_EQ(rs->RecordCount(), 4);
    rs->Delete();
    // Delete removes the current row, which is the one just added.
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveFirst();
    EXPECT_FALSE(rs->Eof());
}

TEST_F(AdoTest, AClientCursorTakesNoLockShowsRowsAsOfOpenAndCountsExactly) {
    auto c = open();
    auto other = open();
    // Client cursor, static and optimistic: the count is exact at once.
    auto rs = query(c, "SELECT * FROM Vehicles ORDER BY ID", adOpenStatic, adLockOptimistic, adUseClient);
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->Fields("Description") = Variant("client edit");
    // No lock: another session can take the row meanwhile.
    other->session().lockRow("Vehicles", 1);
    other->session().unlockRow("Vehicles", 1);
    rs->Update();
    EXPECT_EQ(description(other->session(), 1), "client edit");
    // The row read back after the save, column by column.
    EXPECT_EQ(rs->Fields("Description").Value().toText(), "client edit");
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "C1");
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 1);

    other->Execute("INSERT INTO Vehicles (Code) VALUES ('X')");
    // The insert by another session is not seen until Requery.
    EXPECT_EQ(rs->RecordCount(), 3);  // as of Open
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 4);
    // After Requery the inserted row, with Code 'X', is the last of four.
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "X");
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
}

TEST_F(AdoTest, JoinedColumnsAreFoundByTheirQualifiedNames) {
    auto c = open();
    c->Execute("CREATE TABLE Divisions ([Division ID] TEXT(4), Description TEXT(30))");
    c->Execute("INSERT INTO Divisions ([Division ID], Description) VALUES ('D1', 'North')");
    c->Execute("ALTER TABLE Vehicles ADD COLUMN [Division ID] TEXT(4)");
    c->Execute("UPDATE Vehicles SET [Division ID] = 'D1' WHERE ID = 1");
    auto rs = query(c,
                    "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON "
                    "Vehicles.[Division ID] = Divisions.[Division ID] ORDER BY Vehicles.ID",
                    adOpenStatic, adLockReadOnly, adUseClient);
    // Both tables have Description, so each is reached by its table-qualified name.
    EXPECT_EQ(rs->Fields("Vehicles.Description").Value().toText(), "Vehicle 1");
    EXPECT_EQ(rs->Fields("Divisions.Description").Value().toText(), "North");
    // Only Vehicles' Division ID is selected, and the plain name finds it.
    EXPECT_EQ(rs->Fields("Division ID").Value().toText(), "D1");
    EXPECT_EQ(rs->Fields("Vehicles.Code").Value().toText(), "C1");
    // An unknown field name raises an error when the field is looked up.
    EXPECT_FALSE(adoErrorOf([&] { rs->Fields("Nope"); }) == std::nullopt);
    // Read-only: a write is refused.
    auto e = adoErrorOf([&] { rs->Fields("Vehicles.Code") = Variant("Z"); });
    ASSERT_TRUE(e);
    // A write through a read-only recordset is refused with its own number and opens no edit.
    EXPECT_EQ(e->number(), hr(0x800A0CB3u));
}

}  // namespace
}  // namespace fu::ado::test

namespace fu::ado::test {
namespace {

using fu::db::Variant;

// Rereading at the first pessimistic write keeps Update from writing back a stale Code over
// another session's change.
TEST_F(AdoTest, TheFirstPessimisticWriteReadsTheRowsCommittedValues) {
    auto c = open();
    auto other = open();
    auto rs = query(c, "SELECT * FROM Vehicles WHERE ID = 1");
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "C1");
    other->Execute("UPDATE Vehicles SET Code = 'NEW' WHERE ID = 1");
    rs->Fields("Description") = Variant("mine");
    // The write to Description reread the row, so Code now shows 'NEW' from the other session.
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "NEW");
    rs->Update();
    auto check = query(other, "SELECT * FROM Vehicles WHERE ID = 1", adOpenStatic, adLockReadOnly, adUseClient);
    // Update kept 'NEW' rather than overwriting it with C1.
    EXPECT_EQ(check->Fields("Code").Value().toText(), "NEW");
    EXPECT_EQ(check->Fields("Description").Value().toText(), "mine");
}

TEST_F(AdoTest, ATransactionHeldOpenLocksOnlyItsRowsWhileOthersWork) {
    auto window = open();
    auto other = open();
    // The transaction stays open until CommitTrans below, so row 1's lock outlives the Update.
    window->BeginTrans();
    auto rs = query(window, "SELECT * FROM Vehicles WHERE ID = 1");
    rs->Fields("Description") = Variant("editing");
    rs->Update();
    // Others read and write every other row; they do not see the uncommitted change.
    EXPECT_EQ(other->Execute("UPDATE Vehicles SET Code = 'B' WHERE ID = 2"), 1);
    auto seen = query(other, "SELECT * FROM Vehicles WHERE ID = 1", adOpenStatic, adLockReadOnly, adUseClient);
    // Reads by another session still see the committed description.
    EXPECT_EQ(seen->Fields("Description").Value().toText(), "Vehicle 1");
    auto held = query(other, "SELECT * FROM Vehicles WHERE ID = 1");
    auto e = adoErrorOf([&] { held->Fields("Code") = Variant("X"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), hr(0x80040E20u));
    // The holder is another session of this same program, not another workstation.
    EXPECT_TRUE(e->heldByThisProgram());
    window->CommitTrans();
    // After the commit, Requery rereads the row, so the write sees 'editing' and gets the lock.
    held->Requery();
    held->Fields("Code") = Variant("X");
    held->Update();
    EXPECT_EQ(held->Fields("Description").Value().toText(), "editing");
}

TEST_F(AdoTest, ARowInsertedWithAGivenIdIsReopenedByItsId) {
    auto c = open();
    // Giving ID 40 explicitly moves the counter past it.
    c->Execute("INSERT INTO Vehicles (ID) VALUES (40); ");
    auto rs = query(c, "SELECT * FROM Vehicles WHERE ID = 40");
    ASSERT_FALSE(rs->Eof());
    rs->Fields("Code") = Variant("G40");
    rs->Update();
    // No row has ID -1; the empty recordset is only used to call AddNew.
    auto next = query(c, "SELECT * FROM Vehicles WHERE ID = -1");
    next->AddNew();
    EXPECT_GT(next->Fields("ID").Value().toLong(), 40);
    next->CancelUpdate();
    // The cancelled add was never saved, so no row 41 exists.
    EXPECT_TRUE(query(c, "SELECT * FROM Vehicles WHERE ID = 41", adOpenKeyset, adLockReadOnly)->Eof());
}

}  // namespace
}  // namespace fu::ado::test

namespace fu::ado::test {
namespace {

using fu::db::Variant;

TEST_F(AdoTest, AWriteToARowDeletedElsewhereFailsAndHoldsNoLock) {
    auto c = open();
    auto other = open();
    auto rs = query(c, "SELECT * FROM Vehicles ORDER BY ID");
    ASSERT_EQ(rs->Fields("ID").Value().toLong(), 1);
    other->Execute("DELETE * FROM Vehicles WHERE ID = 1");
    auto e = adoErrorOf([&] { rs->Fields("Code") = Variant("X"); });
    ASSERT_TRUE(e);
    // The write finds the row gone and is refused with 'Record is deleted.'.
    EXPECT_EQ(e->number(), hr(0x80040E23u));
    EXPECT_EQ(e->description(), "Record is deleted.");
    EXPECT_EQ(rs->EditMode(), adEditNone);
    // No row lock is left behind, so the deletion does not leave a hold.
    EXPECT_FALSE(c->session().holdsRowLock("Vehicles", 1));
    rs->MoveNext();
    // MoveNext goes on to row 2, past the deleted row.
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 2);
}

TEST_F(AdoTest, ARecordsetTakesItsConnectionsCursorLocationAndMovesByAbsolutePosition) {
    auto c = open();
    // Set on the connection before Open, so the recordset inherits it without being told.
    c->setCursorLocation(adUseClient);
    auto rs = std::make_shared<Recordset>();
    rs->Open("Vehicles", c, adOpenStatic, adLockOptimistic);
    EXPECT_EQ(rs->CursorLocation(), adUseClient);
    EXPECT_EQ(rs->RecordCount(), 3);
    // Positions count from 1: position 3 is the last of the 3 rows, and 4 is out of range and
    // throws.
    rs->setAbsolutePosition(3);
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "C3");
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    EXPECT_THROW(rs->setAbsolutePosition(4), AdoError);
    rs->Close();
    EXPECT_EQ(rs->State(), adStateClosed);
    // After Close, reading Eof throws AdoError instead of answering.
    EXPECT_THROW(rs->Eof(), AdoError);
}

}  // namespace
}  // namespace fu::ado::test

namespace fu::ado::test {
namespace {

TEST_F(AdoTest, OneRecordsetEndingItsEditLeavesTheRowHeldForAnotherOfTheSameConnection) {
    auto c = open();
    auto other = open();
    auto first = query(c, "SELECT * FROM Vehicles WHERE ID = 1");
    // Two recordsets on the same connection and row share the row's lock.
    auto second = query(c, "SELECT * FROM Vehicles WHERE ID = 1");
    first->Fields("Code") = fu::db::Variant("A");
    second->Fields("Code") = fu::db::Variant("B");
    // first's cancel does not release the row, because second still has a pending edit on it.
    first->CancelUpdate();
    auto e =
        adoErrorOf([&] { query(other, "SELECT * FROM Vehicles WHERE ID = 1")->Fields("Code") = fu::db::Variant("C"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), hr(0x80040E20u));
    second->Update();
    // Only when the last edit on the connection ends is the lock released.
    EXPECT_FALSE(c->session().holdsRowLock("Vehicles", 1));
}

}  // namespace
}  // namespace fu::ado::test

namespace fu::ado::test {
namespace {

TEST_F(AdoTest, AClientCursorOverSomeColumnsInAnotherOrderReadsItsSavedRowBackRight) {
    auto c = open();
    // The select list orders the columns differently from the table, so the reread must match
    // values by column.
    auto rs = query(c, "SELECT Description, Code, ID FROM Vehicles WHERE ID = 2", adOpenStatic, adLockOptimistic,
                    adUseClient);
    rs->Fields("Code") = fu::db::Variant("Z2");
    rs->Update();
    EXPECT_EQ(rs->Fields("Description").Value().toText(), "Vehicle 2");
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "Z2");
    // Index 2 is the third column of this select list, ID, not the table's third column.
    EXPECT_EQ(rs->Fields(2).Value().toLong(), 2);
}

}  // namespace
}  // namespace fu::ado::test
