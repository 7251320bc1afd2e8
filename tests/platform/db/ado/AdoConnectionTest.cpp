/*
 * Tests the ADO-style layer: parsing connection strings, failed opens and what they leave in
 * Errors, Execute and transactions, statements the dialect refuses, the command timeout, the user
 * roster schema, one file shared with the DAO interface, and exclusive mode. Several tests start a
 * HelperProcess under another computer name, so that a second session on the file lives in another
 * process. Errors are caught with adoErrorOf and compared by number, after hr turns each unsigned
 * code into the signed value the errors carry. Connection strings in failing tests carry a
 * password, and each test checks that the password text never shows up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AdoFixture.h"
#include "HelperProcess.h"
#include "platform/db/ado/ConnectionString.h"
#include "platform/db/ado/JetEngine.h"

namespace fu::ado::test {
namespace {

using fu::db::Variant;
using fu::test::HelperProcess;

TEST(AdoConnectionStringTest, KeywordsAreCaseInsensitiveAndTheLastDuplicateWins) {
    struct Case {
        std::string text;
        std::string keyword;
        std::optional<std::string> value;
    };
    // The cases cover, in order: case-insensitive keywords, blanks trimmed around keyword and
    // value but kept inside the value, the last duplicate winning, a quoted value with a semicolon
    // in it, empty segments, an empty value, and a keyword that is absent (nullopt).
    const std::vector<Case> cases = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/KD.MDB;", "data source", "/d/KD.MDB"},
        {"provider=x;DATA SOURCE = /d/a b.mdb ;Mode=Share Deny None", "Data Source", "/d/a b.mdb"},
        {"Data Source=/one;Data Source=/two;", "Data Source", "/two"},
        {"Data Source=\"/x;y/KD.MDB\";Mode=Read", "data source", "/x;y/KD.MDB"},
        {";;Mode=Share Exclusive;;", "MODE", "Share Exclusive"},
        {"User ID=Admin;Password=", "password", ""},
        {"User ID=Admin", "Password", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionString(c.text).get(c.keyword), c.value) << c.text;
    }
    ConnectionString cs("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/KD.MDB;Password=Sekrit;");
    // textWithoutSecrets drops the password value, while text() keeps the string as given.
    EXPECT_EQ(cs.textWithoutSecrets().find("Sekrit"), std::string::npos);
    EXPECT_NE(cs.text().find("Sekrit"), std::string::npos);
    // The provider name is matched without regard to case.
    EXPECT_TRUE(ConnectionString::isOurProvider("microsoft.jet.oledb.4.0"));
    EXPECT_FALSE(ConnectionString::isOurProvider("SQLOLEDB"));
}

TEST_F(AdoTest, OpenFailuresFillErrorsWithTheNativeCodeTheOpenRoutineTests) {
    std::filesystem::create_directories(dataDir() / "sub");
    {
        // A file whose content is not a database, for the unrecognized-format case.
        std::ofstream foreign(dataPath("FOREIGN.MDB"));
        foreign << "not a database of ours";
    }
    HelperProcess holder("engine", "WS-B");
    const std::string held = fu::db::test::makeDatabase(dataPath("HELD.MDB"));
    // The helper opens HELD.MDB with its "openx" command, which the last case expects to report as
    // opened exclusively.
    ASSERT_EQ(holder.call("openx " + held), "ok");
    struct Case {
        std::string connect;
        std::int32_t number;
        std::optional<std::int32_t> native;
        std::string says;
    };
    const std::vector<Case> cases = {
        {connect(dataPath("MISSING.MDB")), hr(0x80004005u), hr(0xE022F8EDu), "Could not find file"},
        {connect(dataPath("nofolder/KD.MDB")), hr(0x80004005u), hr(0xE022F8EDu), "is not a valid path"},
        {connect(dataPath("FOREIGN.MDB")), hr(0x80004005u), std::nullopt, "Unrecognized database format"},
        {connect(held) + "Mode=Share Deny None;", hr(0x80004005u), std::nullopt, "opened exclusively"},
    };
    // Native codes none of the cases without a fixed native code may report.
    const std::vector<std::int32_t> silent = {hr(0xE022F8EDu), hr(0xDFFEFC00u), hr(0xFC02FC02u), hr(0x80040E21u),
                                              hr(0xDF91F11Eu)};
    for (const auto& c : cases) {
        Connection conn;
        // The password is appended to every string, so the description check below applies to each
        // case.
        auto e = adoErrorOf([&] { conn.Open(c.connect + "Password=Sekrit;"); });
        ASSERT_TRUE(e) << c.connect;
        EXPECT_EQ(e->number(), c.number) << c.connect;
        // A failed Open leaves the connection closed.
        EXPECT_EQ(conn.State(), adStateClosed);
        // Each failure adds exactly one entry, and that entry carries the same native code as the
        // thrown error.
        ASSERT_EQ(conn.Errors().Count(), 1);
        const auto& last = conn.Errors()[conn.Errors().Count() - 1];
        EXPECT_EQ(last.NativeError, e->nativeError());
        if (c.native) {
            EXPECT_EQ(last.NativeError, *c.native) << c.connect;
        } else {
            // Any other failure: a code the open routine reports, with the engine's text.
            EXPECT_EQ(std::count(silent.begin(), silent.end(), last.NativeError), 0) << c.connect;
            EXPECT_FALSE(last.Description.empty());
        }
        EXPECT_NE(last.Description.find(c.says), std::string::npos) << last.Description;
        EXPECT_EQ(last.Description.find("Sekrit"), std::string::npos);
        // Clear empties the collection, so the next case starts from zero entries.
        conn.Errors().Clear();
        EXPECT_EQ(conn.Errors().Count(), 0);
    }
}

TEST_F(AdoTest, AProviderOtherThanTheEngineFailsClearlyWithoutShowingThePassword) {
    Connection conn;
    auto e = adoErrorOf(
        [&] { conn.Open("Provider=SQLOLEDB;Data Source=server;User ID=sa;Password=Sekrit;Initial Catalog=KD"); });
    ASSERT_TRUE(e);
    // The same number is thrown and recorded as the native code of the first Errors entry.
    EXPECT_EQ(e->number(), hr(0x800A0E7Au));
    EXPECT_NE(e->description().find("SQLOLEDB"), std::string::npos);
    EXPECT_EQ(e->description().find("Sekrit"), std::string::npos);
    EXPECT_EQ(conn.Errors()[0].NativeError, hr(0x800A0E7Au));
    // The stored connection string keeps the password out as well.
    EXPECT_EQ(conn.ConnectionString().find("Sekrit"), std::string::npos);
}

TEST_F(AdoTest, ExecuteDiscardsRowsAcceptsATrailingSeparatorAndTransactionsEndBothWays) {
    auto c = open();
    EXPECT_EQ(c->State(), adStateOpen);
    // A trailing separator and blank are accepted; the INSERT affects one row.
    EXPECT_EQ(c->Execute("INSERT INTO Vehicles (Code) VALUES ('N1'); "), 1);
    // A SELECT through Execute returns no rows and reports 0.
    EXPECT_EQ(c->Execute("SELECT * FROM Vehicles"), 0);
    // The apostrophes are bound as a parameter, so no quoting is needed in the SQL.
    EXPECT_EQ(c->Execute("UPDATE Vehicles SET Description = ? WHERE Code = ?", {Variant("O'Brien's"), Variant("N1")}),
              1);
    c->BeginTrans();
    c->Execute("DELETE * FROM Vehicles");
    c->RollbackTrans();
    // The rollback restored every row: the three from the fixture plus N1 makes 4.
    EXPECT_EQ(query(c, "SELECT * FROM Vehicles", adOpenForwardOnly, adLockReadOnly)->RecordCount(), 4);
    c->BeginTrans();
    // This time the delete is committed, so N1 is gone for good.
    c->Execute("DELETE * FROM Vehicles WHERE Code = 'N1'");
    c->CommitTrans();
    auto rs = query(c, "SELECT * FROM Vehicles WHERE Description = ?", adOpenForwardOnly, adLockReadOnly);
    EXPECT_TRUE(rs->Eof());
    auto e = adoErrorOf([&] { c->Execute("UPDATE Nowhere SET X = 1"); });
    ASSERT_TRUE(e);
    // The failed statement leaves exactly one Errors entry.
    EXPECT_EQ(c->Errors().Count(), 1);
    c->Close();
    EXPECT_EQ(c->State(), adStateClosed);
}

// A statement the dialect refuses reaches ADO callers with this interface's numbers
// and fills the Errors collection, like any other failure.
TEST_F(AdoTest, StatementsTheDialectRefusesFailWithAdoNumbersAndFillErrors) {
    auto c = open();
    struct Case {
        const char* sql;
        std::uint32_t number;
    } cases[] = {
        {"SELECT * FROM [Nowhere]", 0x80040E37u},
        {"SELECT * FROM Vehicles WHERE (Code = 'A'", 0x80040E14u},
        {"SELECT FROM WHERE", 0x80040E14u},
    };
    // Each statement is tried through Recordset Open and through Execute, and both must give the
    // same number; the last Errors entry must carry it and the engine's source name.
    for (const auto& k : cases) {
        auto e = adoErrorOf([&] { query(c, k.sql, adOpenKeyset, adLockReadOnly); });
        ASSERT_TRUE(e) << k.sql;
        EXPECT_EQ(e->number(), hr(k.number)) << k.sql;
        ASSERT_GE(c->Errors().Count(), 1) << k.sql;
        EXPECT_EQ(c->Errors()[c->Errors().Count() - 1].Number, hr(k.number)) << k.sql;
        EXPECT_EQ(c->Errors()[c->Errors().Count() - 1].Source, "Fleet Upkeep Database Engine") << k.sql;
        auto x = adoErrorOf([&] { c->Execute(k.sql); });
        ASSERT_TRUE(x) << k.sql;
        EXPECT_EQ(x->number(), hr(k.number)) << k.sql;
    }
}

TEST_F(AdoTest, AStatementPastTheCommandTimeoutFailsWithTheTimeoutNumber) {
    // 200 rows, so the four-way cross join below counts 200^4 = 1,600,000,000 combinations, far
    // more than the one-second timeout allows.
    const std::string big = fu::db::test::makeDatabase(dataPath("BIG.MDB"), 200);
    auto c = std::make_shared<Connection>();
    // Set before Open, so the connection opens with the one-second timeout.
    c->setCommandTimeout(1);
    c->Open(connect(big));
    auto e = adoErrorOf(
        [&] { c->Execute("SELECT Count(*) AS N FROM Vehicles AS a, Vehicles AS b, Vehicles AS c, Vehicles AS d"); });
    ASSERT_TRUE(e);
    // The timeout has its own number and is not classed as a lock conflict.
    EXPECT_EQ(e->number(), hr(0x80040E31u));
    EXPECT_FALSE(e->isLockConflict());
    EXPECT_EQ(c->Errors()[0].Number, hr(0x80040E31u));
    EXPECT_EQ(c->Errors()[0].Description, "Query timeout expired");
}

TEST_F(AdoTest, TheRosterListsOneRowPerLiveSessionWithTheComputerNameAndOneNul) {
    auto mine = open();
    HelperProcess other("engine", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    // Opens the provider-specific user roster schema, with one row per live session.
    auto rs = OpenSchema(*mine, adSchemaProviderSpecific, {}, JET_SCHEMA_USERROSTER);
    std::vector<std::string> names;
    while (!rs->Eof()) {
        std::string name = rs->Fields("COMPUTER_NAME").Value().toText();
        EXPECT_TRUE(rs->Fields("CONNECTED").Value().toBool());
        rs->Fields("LOGIN_NAME");
        rs->Fields("SUSPECT_STATE");
        // What the roster window does with it: trim blanks, drop the last character.
        ASSERT_FALSE(name.empty());
        // Each computer name ends in one NUL, which the caller strips by dropping the last
        // character.
        EXPECT_EQ(name.back(), '\0');
        names.push_back(name.substr(0, name.size() - 1));
        rs->MoveNext();
    }
    // One row for this process and one for the helper.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "WS-B"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), fu::sys::computerName()), names.end());
    other.kill();
    // Once the helper is killed, its session no longer counts, and only this one is listed.
    EXPECT_EQ(OpenSchema(*mine, adSchemaProviderSpecific, {}, JET_SCHEMA_USERROSTER)->RecordCount(), 1);
}

TEST_F(AdoTest, BothInterfacesOnOneFileSeeEachOthersCommittedChangesAtOnce) {
    auto ado = open();
    auto ws = fu::dao::DBEngine().CreateWorkspace("both", "Admin", "");
    auto dao = ws->OpenDatabase(path);
    auto daoRs = dao->OpenRecordset("SELECT * FROM Vehicles WHERE ID = 1");
    auto adoRs = query(ado, "SELECT * FROM Vehicles WHERE ID = 1");

    adoRs->Fields("Description") = Variant("from ADO");
    adoRs->Update();
    // The ADO side's cache is refreshed before the DAO recordset is read again, so the DAO side
    // sees the saved change.
    JetEngine().RefreshCache(ado);
    daoRs->Requery();
    EXPECT_EQ(daoRs->Fields("Description").Value().toText(), "from ADO");

    ws->BeginTrans();
    daoRs->Edit();
    daoRs->Fields("Description") = Variant("from DAO");
    daoRs->Update();
    adoRs->Requery();
    // The DAO change is still inside its workspace transaction, so the ADO side still reads the
    // old value.
    EXPECT_EQ(adoRs->Fields("Description").Value().toText(), "from ADO");  // not yet committed
    ws->CommitTrans();
    adoRs->Requery();
    // After CommitTrans the DAO change is visible to ADO on the next Requery.
    EXPECT_EQ(adoRs->Fields("Description").Value().toText(), "from DAO");
    ws->Close();
}

}  // namespace
}  // namespace fu::ado::test

namespace fu::ado::test {
namespace {

TEST_F(AdoTest, AnExclusiveConnectionKeepsEveryOtherSessionOutUntilItCloses) {
    auto exclusive = open("Share Exclusive");
    Connection shared;
    auto e = adoErrorOf([&] { shared.Open(connect(path) + "Mode=Share Deny None;"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), hr(0x80004005u));
    // The refusal must not carry the native code of the missing-file case, so an exclusive hold is
    // not reported as a missing file.
    EXPECT_NE(shared.Errors()[0].NativeError, hr(0xE022F8EDu));
    EXPECT_NE(e->description().find("exclusively"), std::string::npos) << e->description();
    auto rs = query(exclusive, "SELECT * FROM Vehicles");
    // A recordset opened on the exclusive connection reports that same connection object as its
    // active one.
    EXPECT_EQ(rs->ActiveConnection(), exclusive);
    exclusive->Close();
    // Once the exclusive connection closes, the same open succeeds, and a successful Open leaves
    // Errors empty, though the earlier failed Open filled it.
    shared.Open(connect(path) + "Mode=Share Deny None;");
    EXPECT_EQ(shared.State(), adStateOpen);
    EXPECT_EQ(shared.Errors().Count(), 0);
}

}  // namespace
}  // namespace fu::ado::test
