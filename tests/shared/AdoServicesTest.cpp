/*
 * Tests the GenericADO services one by one: the data-control error filter, reading the file name
 * from a connection string, and opening connections with share mode and missing-file recovery.
 * They also cover native error codes, SQL execution, record-lock probes, deletes and updates that
 * wait or ask, inserts with a chosen ID, and schema probes. The fixture points MainConnect at the
 * test database and names this computer WS-A. A helper process named WS-B holds rows to create
 * contention. The fake clock counts sleeps, so waits are measured without real time, and TearDown
 * closes the recordset before its connection.
 */
#include <gtest/gtest.h>

#include "DaoTestSupport.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/system/ComputerName.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

// Builds a provider connection string for a file; it ends in "Persist Security Info=False", after
// which OpenConnection adds the share mode.
std::string jetString(const std::string& path) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False";
}

// Only 3661 and 16389 are ignored; their neighbours on either side, zero, 3260 and a negative code
// all count as real errors.
TEST(IsIgnoredAdodcError, OnlyTheTwoNumbers) {
    for (long n : {3661L, 16389L}) EXPECT_TRUE(GenericADO::IsIgnoredAdodcError(n)) << n;
    for (long n : {0L, 3660L, 3662L, 16388L, 3260L, -2147467259L})
        EXPECT_FALSE(GenericADO::IsIgnoredAdodcError(n)) << n;
}

// Each cancelDisplay starts at the opposite of the expected answer, so the handler must set it
// both ways. The window's callback runs for all three errors, the quiet ones included, giving 3.
// The control watched without a callback behaves the same.
TEST(WatchAdodcErrors, TheIgnoredErrorsStayQuietAndTheWindowsOwnStepFollowsEveryError) {
    AdoDataControl control(nullptr, "adoWatched");
    int after = 0;
    GenericADO::WatchAdodcErrors(control, [&] { ++after; });
    AdoDataControl plain(nullptr, "adoPlain");
    GenericADO::WatchAdodcErrors(plain);
    for (const auto& [number, quiet] : {std::pair{3661L, true}, std::pair{16389L, true}, std::pair{3260L, false}}) {
        SCOPED_TRACE(number);
        bool cancelDisplay = !quiet;
        emit control.Error(number, "description", cancelDisplay);
        EXPECT_EQ(cancelDisplay, quiet);
        bool plainCancel = !quiet;
        emit plain.Error(number, "description", plainCancel);
        EXPECT_EQ(plainCancel, quiet);
    }
    EXPECT_EQ(after, 3);
}

// The key is matched case-sensitively and, judging by the false cases, only after a ';'. The name
// runs to the next ';' or the end, and everything up to the last '\' or '/' is dropped, so a
// trailing separator yields "".
TEST(DataSourceFileName, TheFileNameAfterDataSourceWithoutItsFolders) {
    const struct {
        const char* connect;
        bool found;
        const char* name;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Data\\KD.MDB;Persist Security Info=False", true, "KD.MDB"},
        {"Provider=X;Data Source=/srv/fleet/KD_USERS.MDB;User ID=Admin", true, "KD_USERS.MDB"},
        {"Provider=X;Data Source=/srv/fleet/KD_SANDS.MDB", true, "KD_SANDS.MDB"},
        {"Provider=X;Data Source=KD_LISTS.MDB;", true, "KD_LISTS.MDB"},
        {"Provider=X;Data Source=C:\\Data\\;Mode=Read", true, ""},
        {"Data Source=/srv/KD.MDB", false, ""},
        {"Provider=X;data source=/srv/KD.MDB", false, ""},
    };
    for (const auto& c : cases) {
        // A sentinel value; the name is only checked when the key was found.
        std::string name = "unchanged";
        EXPECT_EQ(GenericADO::DataSourceFileName(c.connect, name), c.found) << c.connect;
        if (c.found) {
            EXPECT_EQ(name, c.name) << c.connect;
        }
    }
}

class AdoServices : public DaoSharedTest {
protected:
    void SetUp() override {
        DaoSharedTest::SetUp();
        ASSERT_TRUE(daoHolderRegistered);
        fu::sys::setComputerNameForTests("WS-A");
        // Every test's connection strings start from this database file.
        TollbrakenGlobals::MainConnect = jetString(path);
    }
    void TearDown() override {
        // The recordset is closed before its connection, and the sleep hook is cleared so that no
        // later test calls a helper that has gone.
        if (rs && rs->State() == fu::ado::adStateOpen) rs->Close();
        rs.reset();
        if (conn && conn->State() == fu::ado::adStateOpen) conn->Close();
        conn.reset();
        fakeClock().onSleep({});
        fu::sys::setComputerNameForTests("");
        DaoSharedTest::TearDown();
    }
    // An ASSERT in a void helper only returns from connect, not from the calling test, which then
    // goes on with a null conn.
    void connect() { ASSERT_TRUE(GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false)); }
    // The row with that ID on a pessimistic keyset cursor, as a detail window holds it.
    fu::ado::Recordset& row(long id, int lockType = fu::ado::adLockPessimistic) {
        if (rs && rs->State() == fu::ado::adStateOpen) rs->Close();
        rs = std::make_shared<fu::ado::Recordset>();
        rs->Open("SELECT * FROM [Divisions] WHERE [ID] = " + std::to_string(id), conn, fu::ado::adOpenKeyset, lockType);
        return *rs;
    }
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
};

// The share mode is joined with a single ';' even when the string already ends in one. It is not
// added when IsAccessDB is false, and the caller's string is left as it was.
TEST_F(AdoServices, OpenConnectionAddsTheShareModeOnJetOnly) {
    connect();
    EXPECT_EQ(conn->State(), fu::ado::adStateOpen);
    EXPECT_EQ(conn->CommandTimeout(), 15);
    EXPECT_EQ(conn->ConnectionTimeout(), 2);
    EXPECT_NE(conn->ConnectionString().find("Persist Security Info=False;Mode=Share Deny None;"), std::string::npos)
        << conn->ConnectionString();
    conn->Close();

    std::string endsInSemicolon = TollbrakenGlobals::MainConnect + ";";
    ASSERT_TRUE(GenericADO::OpenConnection(conn, endsInSemicolon, false));
    EXPECT_EQ(conn->ConnectionString().find(";;"), std::string::npos) << conn->ConnectionString();
    conn->Close();

    TollbrakenGlobals::IsAccessDB = false;
    ASSERT_TRUE(GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false));
    EXPECT_EQ(conn->ConnectionString().find("Mode="), std::string::npos) << conn->ConnectionString();
    EXPECT_EQ(endsInSemicolon, TollbrakenGlobals::MainConnect + ";") << "the string itself is not changed";
}

// The first connection is exclusive, so the second open must fail and report it in a single
// critical box. That box carries the fixed prefix and the administrator tail, and the pointer is
// restored afterwards.
TEST_F(AdoServices, AnExclusiveConnectionKeepsOthersOutAndTheRefusalIsReported) {
    ASSERT_TRUE(GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, true));
    std::shared_ptr<fu::ado::Connection> second;
    // The refusal's description comes from the engine; only its frame is ours.
    struct Frame final : fu::forms::DialogResponder {
        std::vector<MsgBoxRequest> boxes;
        int msgBox(const MsgBoxRequest& r) override {
            boxes.push_back(r);
            return IdOK;
        }
        std::string inputBox(const InputBoxRequest&) override { return ""; }
    };
    auto frame = std::make_shared<Frame>();
    // The capturing responder is swapped in only around the failing open, and then the scripted
    // one is restored for the remaining expectations.
    installDialogResponder(frame);
    EXPECT_FALSE(GenericADO::OpenConnection(second, TollbrakenGlobals::MainConnect, false));
    installDialogResponder(dialogs);
    ASSERT_EQ(frame->boxes.size(), 1u);
    EXPECT_EQ(frame->boxes[0].style, MbCritical);
    EXPECT_EQ(frame->boxes[0].prompt.rfind("Unknown error #1246039324 trying to open connection.\n\n", 0), 0u)
        << frame->boxes[0].prompt;
    const std::string tail = "\n\nContact your System Administrator if this continues.";
    EXPECT_EQ(frame->boxes[0].prompt.substr(frame->boxes[0].prompt.size() - tail.size()), tail);
    EXPECT_EQ(screenPointer(), PointerDefault);
}

// For a missing file the hook gets only the file name. The hook then creates the database and
// rewrites connect, which is the same string that OpenConnection was handed, so the open succeeds
// with the new path.
TEST_F(AdoServices, AMissingFileBringsUpTheDataLocationWindowWithItsName) {
    std::string connect = jetString(dataPath("sub/KD_USERS.MDB"));
    std::vector<std::string> asked;
    SharedHooks::installLocateDataFile([&](const std::string& dbFile) {
        asked.push_back(dbFile);
        // The window sets the data location: the connection string is rebuilt.
        makeDivisionsDatabase(dataPath("KD_USERS.MDB"), 1);
        connect = jetString(dataPath("KD_USERS.MDB"));
        return true;
    });
    std::shared_ptr<fu::ado::Connection> c;
    ASSERT_TRUE(GenericADO::OpenConnection(c, connect, false));
    EXPECT_EQ(asked, std::vector<std::string>{"KD_USERS.MDB"});
    c->Close();

    // Cancelled: the open gives up, without a message.
    SharedHooks::installLocateDataFile([&](const std::string& dbFile) {
        asked.push_back(dbFile);
        return false;
    });
    // The data source ends in a separator, so the hook is asked with an empty name; declining
    // makes the open fail.
    std::string missing = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dataPath("gone/");
    EXPECT_FALSE(GenericADO::OpenConnection(c, missing, false));
    EXPECT_EQ(asked.back(), "") << "a data source ending in a separator names no file";

    // No data source in the string: nothing to look for.
    const auto before = asked.size();
    // No Data Source key means the hook is never called.
    std::string noSource = "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Read";
    EXPECT_FALSE(GenericADO::OpenConnection(c, noSource, false));
    EXPECT_EQ(asked.size(), before);
}

// The code is 0 before any error, holds the failed insert's code once, and reads 0 again on the
// next call.
TEST_F(AdoServices, GetAdoNativeErrorGivesTheLastCodeAndClears) {
    connect();
    EXPECT_EQ(GenericADO::GetAdoNativeError(*conn), 0);
    EXPECT_NE(GenericADO::ExecuteSql(*conn, "INSERT INTO [Divisions] ([ID], [Division ID]) VALUES (1, 'Z')"), 0);
    EXPECT_EQ(GenericADO::GetAdoNativeError(*conn), 0x4A450000 + 3022) << "the provider's code of a duplicate";
    EXPECT_EQ(GenericADO::GetAdoNativeError(*conn), 0) << "cleared";
}

// The duplicate insert's result is compared as a signed 32-bit value, so the unsigned literal is
// cast to the return type.
TEST_F(AdoServices, ExecuteSqlReturnsZeroOrTheErrorNumberWithoutAMessage) {
    connect();
    EXPECT_EQ(GenericADO::ExecuteSql(*conn, "UPDATE [Divisions] SET [Description] = 'x' WHERE [ID] = 1"), 0);
    EXPECT_EQ(GenericADO::ExecuteSql(*conn, "INSERT INTO [Divisions] ([ID], [Division ID]) VALUES (1, 'Z')"),
              static_cast<std::int32_t>(0x80040E2Fu));
    EXPECT_EQ(GenericADO::ExecuteSql(*conn, "DELETE * FROM [No Such Table]") != 0, true);
}

// On a free row the probe returns 0 and leaves an edit in progress; CancelUpdate drops that edit.
TEST_F(AdoServices, CheckRecordLockOnAFreeRowStartsItsEdit) {
    connect();
    EXPECT_EQ(GenericADO::CheckRecordLock(row(2).Fields("Division ID"), true, *conn), 0);
    EXPECT_EQ(rs->EditMode(), fu::ado::adEditInProgress);
    EXPECT_EQ(rs->Fields("Division ID").Value().toText(), "D2");
    rs->CancelUpdate();
}

// A second connection from this computer checks that WS-A appears once in the roster. With the
// notice flag set both boxes appear; without it only the roster appears; with IsAccessDB false no
// box appears, but the result is still 1.
TEST_F(AdoServices, CheckRecordLockOnAHeldRowTellsAndShowsTheConnectedComputersOnce) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("edit Divisions 2"), "ok");
    connect();
    auto second = std::make_shared<fu::ado::Connection>();  // a second connection of this computer
    std::string s = TollbrakenGlobals::MainConnect;
    ASSERT_TRUE(GenericADO::OpenConnection(second, s, false));
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any "
        "information at this time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    EXPECT_EQ(GenericADO::CheckRecordLock(row(2).Fields("Description"), true, *conn), 1);

    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    EXPECT_EQ(GenericADO::CheckRecordLock(row(2).Fields("Description"), false, *conn), 1);

    TollbrakenGlobals::IsAccessDB = false;
    EXPECT_EQ(GenericADO::CheckRecordLock(row(2).Fields("Description"), false, *conn), 1) << "no roster off Jet";
    second->Close();
}

// The lock refusal text that starts both the delete prompt and the update prompt.
const std::string kAdoHeldByWsB = "Could not update; currently locked by user 'Admin' on machine 'WS-B'.";

// The helper releases the row after the given number of sleeps. The notice comes once per eleven
// conflicts: 5 sleeps give none and 23 give two, after the 11th and the 22nd. The rows are IDs 105
// and 123.
TEST_F(AdoServices, AdoDeleteWaitsOutAnotherWorkstationWithTheMessageAfterEveryEleventhConflict) {
    connect();
    for (const int pauses : {5, 23}) {
        HelperProcess holder("dao holder", "WS-B");
        ASSERT_EQ(holder.call("open " + path), "ok");
        const long id = 100 + pauses;
        ASSERT_EQ(GenericADO::ExecuteSql(*conn, "INSERT INTO [Divisions] ([ID], [Division ID]) VALUES (" +
                                                    std::to_string(id) + ", 'X" + std::to_string(pauses) + "')"),
                  0);
        ASSERT_EQ(holder.call("edit Divisions " + std::to_string(id)), "ok");
        const int before = fakeClock().sleepCount();
        // count is the clock's running total, so it is measured from this round's starting value.
        fakeClock().onSleep([&](int count) {
            if (count - before == pauses) {
                EXPECT_EQ(holder.call("release"), "ok");
            }
        });
        for (int i = 0; i < pauses / 11; ++i)
            dialogs->expectMsgBox(kAdoHeldByWsB +
                                      "\nCheck other Fleet Upkeep workstations to make sure they exit their "
                                      "update.Then click OK to continue.",
                                  MbInformation, IdOK);
        EXPECT_TRUE(GenericADO::AdoDelete(row(id), true, true));
        EXPECT_EQ(fakeClock().sleepCount() - before, pauses);
        EXPECT_EQ(dialogs->pending(), 0u);
        EXPECT_EQ(holder.call("exists Divisions " + std::to_string(id)), "no");
        // The hook is cleared before this round's helper is destroyed.
        fakeClock().onSleep({});
        holder.call("close");
    }
}

// A lock held by another connection in this process draws kOwnLockMessage at once, with no wait. A
// row that a vehicle refers to is refused with one critical box. The sleep count stays 0 across
// both cases.
TEST_F(AdoServices, AdoDeleteOnAnotherWindowsRowOrARefusedRowDoesNotWait) {
    connect();
    auto other = std::make_shared<fu::ado::Connection>();
    std::string s = TollbrakenGlobals::MainConnect;
    ASSERT_TRUE(GenericADO::OpenConnection(other, s, false));
    auto held = std::make_shared<fu::ado::Recordset>();
    held->Open("SELECT * FROM [Divisions] WHERE [ID] = 3", other, fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
    // Setting the field to its own value starts an edit, so the pessimistic cursor takes the lock.
    held->Fields("Description").setValue(held->Fields("Description").Value());
    dialogs->expectMsgBox(GenericADO::kOwnLockMessage, MbExclamation, IdOK);
    EXPECT_FALSE(GenericADO::AdoDelete(row(3), false, true));
    held->CancelUpdate();
    held->Close();
    other->Close();

    // A division that a vehicle refers to: refused, reported once, never waited on.
    struct Capture final : fu::forms::DialogResponder {
        std::vector<std::string> prompts;
        int msgBox(const MsgBoxRequest& r) override {
            prompts.push_back(r.prompt);
            return IdOK;
        }
        std::string inputBox(const InputBoxRequest&) override { return ""; }
    };
    auto capture = std::make_shared<Capture>();
    installDialogResponder(capture);
    const bool deleted = GenericADO::AdoDelete(row(1), false, true);
    installDialogResponder(dialogs);
    EXPECT_FALSE(deleted);
    ASSERT_EQ(capture->prompts.size(), 1u);
    EXPECT_EQ(capture->prompts[0].rfind("Unknown error #-2147217873 during record delete.", 0), 0u)
        << capture->prompts[0];
    EXPECT_NE(capture->prompts[0].find("\n\n** Delete Failed **\nContact your System Administrator if this continues."),
              std::string::npos);
    EXPECT_EQ(fakeClock().sleepCount(), 0);
}

// On the optimistic cursor the helper locks the row after the change is made. AdoUpdate then asks
// OK or Cancel, and Cancel returns false with the edit still pending. Once the row is released,
// the same recordset saves, and the count of 3 shows no row was added.
TEST_F(AdoServices, ARefusedUpdateIsPutToTheUserAndCancelLeavesTheRowPending) {
    HelperProcess holder("dao holder", "WS-B");
    ASSERT_EQ(holder.call("open " + path), "ok");
    connect();
    auto& r = row(2, fu::ado::adLockOptimistic);
    r.Fields("Description").setValue(fu::db::Variant("Changed"));
    ASSERT_EQ(holder.call("edit Divisions 2"), "ok");
    dialogs->expectMsgBox(kAdoHeldByWsB +
                              "\n\nContact your System Administrator about performing this function.Then click OK "
                              "to continue or click Cancel to quit.",
                          MbOKCancel | MbInformation, IdCancel);
    EXPECT_FALSE(GenericADO::AdoUpdate(r, true, true));
    EXPECT_EQ(r.EditMode(), fu::ado::adEditInProgress);
    EXPECT_EQ(screenPointer(), PointerDefault);
    holder.call("release");
    EXPECT_TRUE(GenericADO::AdoUpdate(r, true, true));
    EXPECT_EQ(holder.call("count Divisions"), "3");
}

// Another session saves the row between this window's read and its save, so the save fails with
// one critical box, never sleeps, and the other session's value stays.
TEST_F(AdoServices, AnOptimisticSaveOverAChangeMadeSinceTheReadIsReportedOnceAndNeverWaitedOn) {
    connect();
    auto& r = row(2, fu::ado::adLockOptimistic);
    r.Fields("Description").setValue(fu::db::Variant("Mine"));
    // Another session saves the row between this window's read and its save.
    std::shared_ptr<fu::ado::Connection> other;
    ASSERT_TRUE(GenericADO::OpenConnection(other, TollbrakenGlobals::MainConnect, false));
    other->session().updateRow("Divisions", 2, {{"Description", fu::db::Variant("Theirs")}});
    dialogs->expectMsgBox(
        "Unknown error #-2147217864 during record update.Row cannot be located for updating. Some values may have "
        "been changed since it was last read.\n\n** Update Failed **\nContact your System Administrator if this "
        "continues.",
        MbCritical, IdOK);
    EXPECT_FALSE(GenericADO::AdoUpdate(r, true, true));
    EXPECT_EQ(fakeClock().sleepCount(), 0) << "a conflict is not waited on as a lock";
    // Column index 2 of the raw row is the one the test reads back as the description.
    EXPECT_EQ(other->session().readRow("Divisions", 2).value()[2].toText(), "Theirs");
    other->Close();
}

TEST_F(AdoServices, AdoInsertWithIdNeverHandsBackAnotherRow) {
    connect();
    rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [Divisions] WHERE [ID] = -1", conn, fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
    // With ID 0 the function hands back the recordset in add mode.
    EXPECT_TRUE(GenericADO::AdoInsertWithId("Access", *conn, rs, "Divisions", 0));
    EXPECT_EQ(rs->EditMode(), fu::ado::adEditAdd);
    rs->CancelUpdate();

    // Division ID is required: the insert of a bare ID is refused, nothing is handed back.
    EXPECT_FALSE(GenericADO::AdoInsertWithId("Access", *conn, rs, "Divisions", 50));
    EXPECT_FALSE(GenericADO::AdoInsertWithId("Access", *conn, rs, "Divisions", 2)) << "an ID taken already";

    auto work = std::make_shared<fu::ado::Connection>();
    std::string s = TollbrakenGlobals::MainConnect;
    ASSERT_TRUE(GenericADO::OpenConnection(work, s, false));
    // The new table has no key, so a second row with ID 7 would be accepted by the table itself;
    // the refusal below comes from AdoInsertWithId.
    ASSERT_EQ(GenericADO::ExecuteSql(*work, "CREATE TABLE [Access Log] (ID LONG, [User ID] LONG)"), 0);
    work->Close();
    EXPECT_TRUE(GenericADO::AdoInsertWithId("Access", *conn, rs, "[Access Log]", 7));
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 7);
    rs->Fields("User ID").setValue(fu::db::Variant(3));
    ASSERT_TRUE(GenericADO::AdoUpdate(*rs, false, true));
    EXPECT_FALSE(GenericADO::AdoInsertWithId("Access", *conn, rs, "[Access Log]", 7))
        << "a second row with the same ID is not handed back as new";
}

// AdoAutoAddRS starts an add on an open recordset, and AdoCancelUpdate returns it to no edit.
TEST_F(AdoServices, CancelUpdateAndAutoAdd) {
    connect();
    auto& r = row(1);
    EXPECT_TRUE(GenericADO::AdoAutoAddRS(r));
    EXPECT_EQ(r.EditMode(), fu::ado::adEditAdd);
    EXPECT_TRUE(GenericADO::AdoCancelUpdate(r));
    EXPECT_EQ(r.EditMode(), fu::ado::adEditNone);
}

// Table and field names match case-sensitively, and a missing table draws an information box. An
// unknown table or field gives type 0 with failed left 0. failed is 1 only when the connection
// could not be tried at all.
TEST_F(AdoServices, SchemaProbesThroughTheCatalogue) {
    connect();
    EXPECT_TRUE(GenericADO::AdoTableExists(conn, "Divisions"));
    EXPECT_FALSE(GenericADO::AdoTableExists(conn, "divisions"));
    EXPECT_TRUE(GenericADO::AdoFieldExists(conn, "Divisions", "Division ID"));
    EXPECT_FALSE(GenericADO::AdoFieldExists(conn, "Divisions", "division id"));
    dialogs->expectMsgBox("Table 'Parameters' not found in database.", MbInformation, IdOK);
    EXPECT_FALSE(GenericADO::AdoFieldExists(conn, "Parameters", "ID"));

    const struct {
        const char* table;
        const char* field;
        int type;
    } cases[] = {
        {"Divisions", "Division ID", 202}, {"Vehicles", "Notes", 203},
        {"Divisions", "Date Created", 7},  {"Divisions", "ID", 3},
        {"Divisions", "Nothing", 0},       {"Nothing", "ID", 0},
    };
    for (const auto& c : cases) {
        // type starts at -1 so that every case proves the call wrote it.
        int type = -1, failed = 0;
        GenericADO::AdoxGetFieldType(TollbrakenGlobals::MainConnect, c.table, c.field, type, failed);
        EXPECT_EQ(type, c.type) << c.table << "." << c.field;
        EXPECT_EQ(failed, 0);
    }
    int type = -1, failed = 0;
    std::string nowhere = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nowhere/KD.MDB";
    GenericADO::AdoxGetFieldType(nowhere, "Divisions", "", type, failed);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(failed, 1) << "no connection was tried";
}

// The reports read two views as tables, and a saved query names them as tables: the
// probes find a view and its columns as they find a table's.
TEST_F(AdoServices, SchemaProbesSeeViewsAsTables) {
    {
        // The session is scoped to this block, so it is released before the connection opens.
        auto session = fu::db::Session::open(path, fu::db::OpenOptions{});
        session->createView("Division Names",
                            "SELECT [Divisions].[ID], [Divisions].[Description], [Divisions].[Date Created] FROM "
                            "[Divisions]");
    }
    connect();
    // A view answers the same probes as a table: case-sensitive names, only its own three columns,
    // and type 0 for a column it lacks.
    EXPECT_TRUE(GenericADO::AdoTableExists(conn, "Division Names"));
    EXPECT_FALSE(GenericADO::AdoTableExists(conn, "division names"));
    EXPECT_TRUE(GenericADO::AdoFieldExists(conn, "Division Names", "Description"));
    EXPECT_FALSE(GenericADO::AdoFieldExists(conn, "Division Names", "description"));
    EXPECT_FALSE(GenericADO::AdoFieldExists(conn, "Division Names", "Division ID"));
    const struct {
        const char* field;
        int type;
    } cases[] = {{"Description", 202}, {"Date Created", 7}, {"ID", 3}, {"Notes", 0}};
    for (const auto& c : cases) {
        int type = -1, failed = 0;
        GenericADO::AdoxGetFieldType(TollbrakenGlobals::MainConnect, "Division Names", c.field, type, failed);
        EXPECT_EQ(type, c.type) << c.field;
        EXPECT_EQ(failed, 0);
    }
}

// The insert gives no ID, and the row is expected at ID 4. The added Mileage column reads Null
// there and Active reads true.
TEST_F(AdoServices, AdoxAddColumnAddsNullableColumnsAndBooleansDefaultingToTrue) {
    connect();
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(conn);
    GenericADO::AdoxAddColumn(*cat->Tables()["Divisions"], "Mileage", fu::ado::adSingle);
    GenericADO::AdoxAddColumn(*cat->Tables()["Divisions"], "Active", fu::ado::adBoolean);
    int type = 0, failed = 0;
    GenericADO::AdoxGetFieldType(TollbrakenGlobals::MainConnect, "Divisions", "Mileage", type, failed);
    EXPECT_EQ(type, fu::ado::adSingle);
    ASSERT_EQ(GenericADO::ExecuteSql(*conn, "INSERT INTO [Divisions] ([Division ID]) VALUES ('NEW')"), 0);
    auto& r = row(4);
    ASSERT_FALSE(r.Eof());
    EXPECT_TRUE(r.Fields("Mileage").Value().isNull());
    EXPECT_TRUE(r.Fields("Active").Value().toBool());
}

}  // namespace
}  // namespace shared_test
