/*
 * Exercises the DAO recordset on a fresh database that the fixture builds before each test,
 * holding three Vehicles rows with IDs 1 to 3 and descriptions of the form Vehicle N. The tests
 * open workspaces, databases and recordsets and drive AddNew, Edit, Update, Seek, Find, the moves
 * and transactions. They check the outcome through field values, counts and edit modes. Failures
 * are caught with failureOf and checked by number. Lock conflicts are also checked by whether the
 * holder is this program or a process started through HelperProcess.
 */
#include <gtest/gtest.h>

#include "DaoFixture.h"
#include "HelperProcess.h"

namespace fu::dao::test {
namespace {

using fu::db::Variant;
using fu::test::HelperProcess;

TEST_F(DaoTest, AutoNumberReadBetweenAddNewAndUpdateIsTheStoredId) {
    auto ws = workspace("ws1");
    auto db = ws->OpenDatabase(path);
    // The filter matches no row, so the recordset starts empty with Bof and Eof both set, and
    // AddNew still works on it.
    auto rs = db->OpenRecordset("SELECT * FROM [Vehicles] WHERE [ID] = -1", dbOpenDynaset);
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    rs->AddNew();
    const long long id = rs->Fields("ID").Value().toLong();
    // The three seeded rows hold IDs 1 to 3, so AddNew hands out 4 before Update has stored
    // anything.
    EXPECT_EQ(id, 4);
    rs->Fields("Code") = Variant("NEW");
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "NEW");  // the value just assigned
    rs->Update();

    // A separate read-only recordset with a bound parameter finds the stored row, which shows that
    // the number read before Update is the one saved.
    auto check =
        db->OpenRecordset("SELECT * FROM [Vehicles] WHERE [Code] = ?", dbOpenDynaset, dbReadOnly, {Variant("NEW")});
    ASSERT_FALSE(check->Eof());
    EXPECT_EQ(check->Fields("ID").Value().toLong(), id);

    // A cancelled AddNew spends its number: the next row never gets it.
    rs->AddNew();
    const long long spent = rs->Fields("ID").Value().toLong();
    rs->CancelUpdate();
    rs->AddNew();
    // Greater, not equal: the cancelled row's number is not handed out again.
    EXPECT_GT(rs->Fields("ID").Value().toLong(), spent);
    rs->CancelUpdate();
    ws->Close();
}

TEST_F(DaoTest, SeekOnANamedIndexOfTwoFieldsSetsNoMatchAndStandsOnTheRow) {
    auto db = workspace("ws1")->OpenDatabase(path);
    auto td = db->TableDefs()["Vehicles"];
    // The index is appended to the table before the table-type recordset opens, so setIndex can
    // name it.
    auto ix = td->CreateIndex("CodeDesc");
    ix->Fields().Append(ix->CreateField("Code"));
    ix->Fields().Append(ix->CreateField("Description"));
    td->Indexes().Append(ix);

    auto rs = db->OpenRecordset("Vehicles", dbOpenTable);
    EXPECT_EQ(rs->Type(), dbOpenTable);
    rs->setIndex("CodeDesc");
    struct Case {
        const char* code;
        const char* description;
        bool found;
        long long id;
    };
    // Cases: an exact pair; a pair differing only in case, so Seek ignores case; a pair whose
    // values exist but on different rows; and a pair found on no row.
    for (const Case& c : {Case{"C2", "Vehicle 2", true, 2}, Case{"c3", "VEHICLE 3", true, 3},
                          Case{"C2", "Vehicle 3", false, 0}, Case{"C9", "Vehicle 9", false, 0}}) {
        // Seek takes one value per index field, in the index's field order: Code, then
        // Description.
        rs->Seek("=", {Variant(c.code), Variant(c.description)});
        EXPECT_EQ(rs->NoMatch(), !c.found) << c.code << " " << c.description;
        if (c.found) {
            // ID is read only when found; on NoMatch the test checks nothing about the position.
            EXPECT_EQ(rs->Fields("ID").Value().toLong(), c.id);
        }
    }
    // A Seek without an index is refused with the engine's number.
    auto plain = db->OpenRecordset("Vehicles");
    auto e = failureOf([&] { plain->Seek("=", {Variant(1)}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3019);
    // An index the table does not have.
    e = failureOf([&] { plain->setIndex("Nope"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3015);
}

TEST_F(DaoTest, FindFirstNextAndRecordCountAfterMoveLast) {
    auto db = workspace("ws1")->OpenDatabase(path);
    // Descending order puts ID 1 last, so MoveLast lands on it and brings the count to all 3 rows.
    auto rs = db->OpenRecordset("SELECT * FROM Vehicles ORDER BY ID DESC", dbOpenDynaset);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 1);
    // In this recordset's order (3, 2, 1), the first row matching C2 or C1 is ID 2, and FindNext
    // then moves on to ID 1.
    rs->FindFirst("[Code] = 'C2' OR [Code] = 'C1'");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "C2");  // first in this recordset's order
    rs->FindNext("[Code] = 'C2' OR [Code] = 'C1'");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "C1");
    rs->FindFirst("[Code] = 'none'");
    EXPECT_TRUE(rs->NoMatch());
    // A failed find leaves the current row unchanged.
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "C1");  // stays where it was

    rs->MoveFirst();
    // MoveFirst stood on ID 3; after Delete the count drops to 2, and the deleted row cannot be
    // read until a move.
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_TRUE(failureOf([&] { rs->Fields("Code").Value(); }));  // no current row after Delete
    // MoveNext from the deleted ID 3 goes on to the next row in order, ID 2.
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 2);
}

TEST_F(DaoTest, MovesWalkTheRowsAndReportBofAndEof) {
    // The recordset keeps its database and workspace open on its own.
    auto rs = workspace("ws1")->OpenDatabase(path)->OpenRecordset("SELECT * FROM Vehicles ORDER BY ID", dbOpenDynaset,
                                                                  dbReadOnly);
    std::vector<long long> ids;
    while (!rs->Eof()) {
        // Field 0 is ID here, since the loop collects 1, 2, 3 through it.
        ids.push_back(rs->Fields(0).Value().toLong());
        rs->MoveNext();
    }
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 3}));
    // After the loop the recordset stands at Eof, where a further MoveNext fails with 3021.
    EXPECT_EQ(failureOf([&] { rs->MoveNext(); })->number, 3021);
    // From Eof, MovePrevious lands on the last row, ID 3; Move(-2) then reaches ID 1, and one more
    // MovePrevious reaches Bof.
    rs->MovePrevious();
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 3);
    rs->Move(-2);
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 1);
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    // From Bof, Move(2) counts the first row as one step and lands on ID 2.
    rs->Move(2);
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 2);
    const auto mark = rs->Bookmark();
    rs->MoveLast();
    // Restoring the bookmark returns from the last row to ID 2.
    rs->setBookmark(mark);
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 2);
    // Read-only: no edits.
    EXPECT_EQ(failureOf([&] { rs->Edit(); })->number, 3027);
    // An unknown field name fails with 3265.
    EXPECT_EQ(failureOf([&] { rs->Fields("Nope"); })->number, 3265);
}

TEST_F(DaoTest, EditTakesTheRowLockAndAConflictIs3260NamingTheHolderAndWhetherItIsThisProgram) {
    auto mine = workspace("ws1")->OpenDatabase(path);
    auto other = workspace("ws2")->OpenDatabase(path);
    auto a = mine->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 2");
    auto b = other->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 2");
    // a holds the lock on row 2; b, in another workspace of the same program, is refused with
    // isLock and sameProgram set.
    a->Edit();
    auto e = failureOf([&] { b->Edit(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3260);
    EXPECT_TRUE(e->isLock);
    EXPECT_TRUE(e->sameProgram);
    // CancelUpdate releases the lock, so b can now take it.
    a->CancelUpdate();
    b->Edit();  // free again
    b->CancelUpdate();

    // A separate process named WS-B opens the same file and locks row 2, so the holder is no
    // longer this program and the description names that machine.
    HelperProcess helper("engine", "WS-B");
    ASSERT_EQ(helper.call("open " + path), "ok");
    ASSERT_EQ(helper.call("lock Vehicles 2"), "ok");
    e = failureOf([&] { a->Edit(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3260);
    EXPECT_FALSE(e->sameProgram);
    EXPECT_NE(e->description.find("machine 'WS-B'"), std::string::npos) << e->description;
    // A refused Edit leaves no edit pending.
    EXPECT_EQ(a->EditMode(), dbEditNone);
}

TEST_F(DaoTest, AFailedUpdateKeepsThePendingRowSoARetrySucceeds) {
    auto db = workspace("ws1")->OpenDatabase(path);
    auto rs = db->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 1");
    rs->Edit();
    rs->Fields("Code") = Variant("TOOLONG");  // Code is 4 wide
    // The seven-character value exceeds the four-character width, so Update fails with 3163, and
    // it is not a lock failure.
    auto e = failureOf([&] { rs->Update(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3163);
    EXPECT_FALSE(e->isLock);
    // The failed Update keeps the edit pending with the rejected value, so only the field needs
    // fixing before a retry.
    EXPECT_EQ(rs->EditMode(), dbEditInProgress);
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "TOOLONG");
    rs->Fields("Code") = Variant("OK1");
    rs->Update();
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    EXPECT_EQ(rs->Fields("Code").Value().toText(), "OK1");

    // The same on AddNew: the new row stays pending with its AutoNumber.
    rs->AddNew();
    // The AutoNumber read here must survive the failed Update below, since the check finds the row
    // by it.
    const auto id = rs->Fields("ID").Value().toLong();
    rs->Fields("Code") = Variant("WIDER");
    EXPECT_EQ(failureOf([&] { rs->Update(); })->number, 3163);
    // WIDER has five characters; after the failure the row is still an add in progress, and FIT,
    // with three, then fits.
    EXPECT_EQ(rs->EditMode(), dbEditAdd);
    rs->Fields("Code") = Variant("FIT");
    rs->Update();
    auto check = db->OpenRecordset("SELECT Code FROM Vehicles WHERE ID = ?", dbOpenSnapshot, 0, {Variant(id)});
    EXPECT_EQ(check->Fields("Code").Value().toText(), "FIT");
}

TEST_F(DaoTest, AMoveWithAnEditPendingDiscardsItAndReleasesTheLock) {
    auto db = workspace("ws1")->OpenDatabase(path);
    auto other = workspace("ws2")->OpenDatabase(path);
    auto rs = db->OpenRecordset("SELECT * FROM Vehicles ORDER BY ID");
    rs->Edit();
    rs->Fields("Description") = Variant("changed");
    // Moving with the edit pending drops the edit instead of saving it: EditMode returns to none
    // and the original Description comes back.
    rs->MoveNext();
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("Description").Value().toText(), "Vehicle 1");
    auto o = other->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 1");
    o->Edit();  // the discarded edit's lock is gone
    o->CancelUpdate();
}

TEST_F(DaoTest, ATableTypeRecordsetWalkedWhileOtherTablesChangeInOneTransactionStaysCorrect) {
    auto ws = workspace("post");
    auto db = ws->OpenDatabase(path);
    {
        // Creates a Totals table with an AutoNumber ID, a Vehicle link and a currency Amount,
        // appended before any recordset opens on it.
        auto td = db->CreateTableDef("Totals");
        auto id = td->CreateField("ID", dbLong);
        id->setAttributes(dbAutoIncrField);
        td->Fields().Append(id);
        td->Fields().Append(td->CreateField("Vehicle", dbLong));
        td->Fields().Append(td->CreateField("Amount", dbCurrency));
        db->TableDefs().Append(td);
    }
    auto vehicles = db->OpenRecordset("Vehicles", dbOpenTable);
    // The walk follows the PrimaryKey index while each visited row is edited.
    vehicles->setIndex("PrimaryKey");
    auto totals = db->OpenRecordset("Totals", dbOpenTable);
    // All writes below happen in one transaction: Edit and Update on the walked table, AddNew on
    // Totals, and an Execute against Totals.
    ws->BeginTrans();
    int seen = 0;
    while (!vehicles->Eof()) {
        const auto id = vehicles->Fields("ID").Value();
        vehicles->Edit();
        vehicles->Fields("Description") = Variant("posted");
        vehicles->Update();
        totals->AddNew();
        totals->Fields("Vehicle") = id;
        totals->Fields("Amount") = Variant::currencyFromDouble(1.5);
        totals->Update();
        // Each Totals row starts at 1.5 and this adds 1, so every Amount ends at 2.5; the bound id
        // limits the change to the vehicle's own row.
        db->Execute("UPDATE Totals SET Amount = Amount + 1 WHERE Vehicle = ?", 0, {id});
        ++seen;
        vehicles->MoveNext();
    }
    // Exactly 3 visits: editing the walked rows and writing to other tables neither skips nor
    // repeats a vehicle.
    EXPECT_EQ(seen, 3);
    ws->CommitTrans();
    auto check = db->OpenRecordset("SELECT * FROM Totals ORDER BY Vehicle", dbOpenSnapshot);
    // MoveLast comes before RecordCount so the count covers all rows; the last row's Amount stands
    // for all three at 2.5.
    check->MoveLast();
    EXPECT_EQ(check->RecordCount(), 3);
    EXPECT_EQ(check->Fields("Amount").Value().toDouble(), 2.5);
    auto posted = db->OpenRecordset("SELECT * FROM Vehicles WHERE Description = 'posted'", dbOpenSnapshot);
    posted->MoveLast();
    EXPECT_EQ(posted->RecordCount(), 3);
}

TEST_F(DaoTest, WorkspaceRollbackUndoesAndCommitIsSeenByAnotherSession) {
    auto ws = workspace("ws1");
    auto db = ws->OpenDatabase(path);
    auto other = workspace("ws2")->OpenDatabase(path);
    ws->BeginTrans();
    db->Execute("DELETE * FROM Vehicles WHERE ID = 1");
    EXPECT_EQ(db->RecordsAffected(), 1);
    // The other session does not see the uncommitted delete and still counts 3.
    EXPECT_EQ(other->OpenRecordset("SELECT * FROM Vehicles", dbOpenSnapshot)->RecordCount(), 3);
    // Rollback brings the row back for this session too.
    ws->Rollback();
    EXPECT_EQ(db->OpenRecordset("SELECT * FROM Vehicles", dbOpenSnapshot)->RecordCount(), 3);
    ws->BeginTrans();
    db->Execute("DELETE * FROM Vehicles WHERE ID = 1");
    ws->CommitTrans();
    EXPECT_EQ(other->OpenRecordset("SELECT * FROM Vehicles", dbOpenSnapshot)->RecordCount(), 2);
    // With no transaction open, CommitTrans fails with 3034.
    EXPECT_EQ(failureOf([&] { ws->CommitTrans(); })->number, 3034);
}

}  // namespace
}  // namespace fu::dao::test

namespace fu::dao::test {
namespace {

using fu::db::Variant;

TEST_F(DaoTest, ACopiedRowKeepsItsAutoNumberAndLaterRowsNumberOnFromIt) {
    auto db = workspace("convert")->OpenDatabase(path);
    auto rs = db->OpenRecordset("Vehicles", dbOpenDynaset);
    rs->AddNew();
    // Assigning ID explicitly stores 70, and the next AddNew offers 71, so numbering continues
    // from the stored value.
    rs->Fields("ID") = Variant(70);
    rs->Fields("Code") = Variant("C70");
    rs->Update();
    rs->AddNew();
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 71);
    rs->CancelUpdate();
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 70);
    rs->Edit();
    // Once stored, the AutoNumber cannot be changed through Edit: assigning it fails with 3164.
    EXPECT_EQ(failureOf([&] { rs->Fields("ID") = Variant(5); })->number, 3164);
    rs->CancelUpdate();

    // Copying a row field by field, as the format conversion does.
    auto target = db->OpenRecordset("SELECT * FROM Vehicles WHERE ID = -1");
    target->AddNew();
    // Assigning one field to another copies its value; ID is left out, so the target gets a fresh
    // AutoNumber, and Code C70 then appears twice.
    for (const char* name : {"Code", "Description"}) target->Fields(name) = rs->Fields(name);
    target->Update();
    auto copy = db->OpenRecordset("SELECT * FROM Vehicles WHERE Code = 'C70'", dbOpenSnapshot);
    EXPECT_EQ(copy->RecordCount(), 2);
}

TEST_F(DaoTest, AQueryNameOpensADynasetAndATableNameATableTypeRecordset) {
    auto db = workspace("ws")->OpenDatabase(path);
    db->session().createView("First Two", "SELECT * FROM Vehicles WHERE ID < 3");
    // The view's name opens a dynaset, while the bracketed table name below opens a table-type
    // recordset.
    auto q = db->OpenRecordset("First Two");
    EXPECT_EQ(q->Type(), dbOpenDynaset);
    EXPECT_EQ(q->RecordCount(), 2);
    auto t = db->OpenRecordset("[Vehicles]");
    EXPECT_EQ(t->Type(), dbOpenTable);
    // SQL text cannot open a table-type recordset (3251), and an unknown table fails with 3078.
    EXPECT_EQ(failureOf([&] { db->OpenRecordset("SELECT * FROM Vehicles", dbOpenTable); })->number, 3251);
    EXPECT_EQ(failureOf([&] { db->OpenRecordset("SELECT * FROM Nowhere"); })->number, 3078);
}

}  // namespace
}  // namespace fu::dao::test

namespace fu::dao::test {
namespace {

TEST_F(DaoTest, OneRecordsetEndingItsEditLeavesTheRowHeldForAnotherOfTheSameDatabase) {
    auto db = workspace("ws1")->OpenDatabase(path);
    auto other = workspace("ws2")->OpenDatabase(path);
    auto first = db->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 1");
    auto second = db->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 1");
    // Two recordsets of the same Database both edit row 1 without conflict.
    first->Edit();
    second->Edit();
    // Ending the first edit keeps the lock because the second still edits the row, so another
    // workspace is refused with 3260 until the second cancels too.
    first->CancelUpdate();
    auto e = failureOf([&] { other->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 1")->Edit(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3260);
    second->CancelUpdate();
    EXPECT_FALSE(db->session().holdsRowLock("Vehicles", 1));
}

}  // namespace
}  // namespace fu::dao::test

namespace fu::dao::test {
namespace {

TEST_F(DaoTest, ARowDeletedByAnotherSessionReadsAsDeletedAndCannotBeEdited) {
    auto db = workspace("ws1")->OpenDatabase(path);
    auto other = workspace("ws2")->OpenDatabase(path);
    auto rs = db->OpenRecordset("SELECT * FROM Vehicles ORDER BY ID");
    // Another session deletes row 1 while rs stands on it.
    other->Execute("DELETE * FROM Vehicles WHERE ID = 1");
    // Edit on the deleted row fails with 3167 and takes no lock.
    EXPECT_EQ(failureOf([&] { rs->Edit(); })->number, 3167);
    EXPECT_FALSE(db->session().holdsRowLock("Vehicles", 1));
    EXPECT_EQ(failureOf([&] { rs->Fields("Code").Value(); })->number, 3167);
    // Moving on from the deleted row works and reaches ID 2.
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 2);
}

}  // namespace
}  // namespace fu::dao::test
