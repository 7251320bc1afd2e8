/*
 * Runs SQL written in the Jet dialect through the engine's Session: bracketed names, COUNTER, BIT,
 * MEMO, #date# literals, the DELETE * form and ? parameters. SetUp builds a fresh file by SQL,
 * with two divisions and two vehicles. The first vehicle's division is written 'no' in lower case,
 * so joins, lookups and row locks are tested against text compared without case. The tests check
 * the schema the SQL makes, how literals match stored values, how joins name their columns,
 * parameterised statements against a row lock held by a helper process, and error numbers.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "HelperProcess.h"

namespace fu::db::test {
namespace {

// The program's SQL, written in the dialect, run through the engine.
class DialectEngineTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = dataPath("KD.MDB");
        createDatabase(path);
        s = Session::open(path);
        // The inline CONSTRAINT makes Divisions' primary index, named PrimaryKey.
        s->execute(
            "CREATE TABLE Divisions (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [Division ID] TEXT(4), "
            "Description TEXT(30))");
        s->execute(
            "CREATE TABLE Vehicles (ID COUNTER, [Asset ID] TEXT(10) NOT NULL, Description TEXT(30), "
            "[Division ID] TEXT(4), Cost CURRENCY, Retired BIT, [Date Acquired] DATETIME, Notes MEMO, "
            "CONSTRAINT PrimaryKey PRIMARY KEY (ID))");
        s->execute("INSERT INTO Divisions ([Division ID], Description) VALUES ('NO', 'North')");
        s->execute("INSERT INTO Divisions ([Division ID], Description) VALUES ('SO', 'South')");
        // #3/9/2026# is read month first; the tests expect 2026-03-09.
        s->execute(
            "INSERT INTO Vehicles ([Asset ID], Description, [Division ID], Cost, Retired, [Date Acquired]) "
            "VALUES ('T1', 'Truck', 'no', 1500.25, FALSE, #3/9/2026#)");
        s->execute(
            "INSERT INTO Vehicles ([Asset ID], Description, [Division ID], Cost, Retired, [Date Acquired]) "
            "VALUES ('V2', 'Van', 'SO', 99.99, TRUE, #2026-03-10#)");
    }
    std::string path;
    std::unique_ptr<Session> s;
};

TEST_F(DialectEngineTest, TablesMadeBySqlAreStoredAsTheSchemaCallsMakeThem) {
    // Columns come back in declared order: TEXT(10) gives size 10, NOT NULL gives required, BIT
    // maps to Boolean, DATETIME to Date and MEMO to Memo.
    const auto cols = s->columns("Vehicles");
    ASSERT_EQ(cols.size(), 8u);
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_EQ(cols[1].size, 10);
    EXPECT_TRUE(cols[1].required);
    EXPECT_EQ(cols[4].type, JetType::Currency);
    EXPECT_EQ(cols[5].type, JetType::Boolean);
    EXPECT_EQ(cols[6].type, JetType::Date);
    EXPECT_EQ(cols[7].type, JetType::Memo);
    const auto ix = s->indexes("Vehicles");
    ASSERT_EQ(ix.size(), 1u);
    EXPECT_EQ(ix[0].name, "PrimaryKey");
    EXPECT_TRUE(ix[0].primary);
    EXPECT_EQ(s->indexes("Divisions")[0].name, "PrimaryKey");

    s->execute("CREATE UNIQUE INDEX AssetID ON Vehicles ([Asset ID]) WITH DISALLOW NULL");
    EXPECT_TRUE(s->indexes("Vehicles")[1].unique);
    EXPECT_TRUE(s->indexes("Vehicles")[1].required);
    // 't1' collides with the stored 'T1', so the unique index compares text without case.
    auto e = errorOf([&] { s->execute("INSERT INTO Vehicles ([Asset ID]) VALUES ('t1')"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3022);
    s->execute("DROP INDEX AssetID ON Vehicles");
    EXPECT_EQ(s->indexes("Vehicles").size(), 1u);

    s->execute("ALTER TABLE Vehicles ADD COLUMN [Outside Oil Units] SINGLE");
    EXPECT_EQ(s->columns("Vehicles").back().type, JetType::Single);
    s->execute("ALTER TABLE [Vehicles] DROP COLUMN [Outside Oil Units]");
    EXPECT_EQ(s->columns("Vehicles").size(), 8u);
    // 12 characters exceed the declared width of 10, so the insert is refused.
    e = errorOf([&] { s->execute("INSERT INTO Vehicles ([Asset ID]) VALUES ('ELEVEN CHARS')"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3163);
}

TEST_F(DialectEngineTest, DateLiteralsBooleansAndBracketedNamesMeetTheStoredValues) {
    // Each literal query matches one of the two rows, so both date forms and both boolean words
    // meet the stored values.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE [Date Acquired] = #3/9/2026#").size(), 1u);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE [Date Acquired] >= #2026-03-10#").size(), 1u);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Retired = TRUE").size(), 1u);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Retired = FALSE").size(), 1u);
    auto c = s->query("SELECT * FROM [Vehicles] WHERE [Asset ID] = 't1'");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c.kind(), CursorKind::Keyset);
    EXPECT_EQ(c.baseTable(), "Vehicles");
    const auto row = *c.row(0);
    // Dates read back as ISO text at midnight.
    EXPECT_EQ(row[static_cast<std::size_t>(c.columnIndex("Date Acquired"))].toText(), "2026-03-09 00:00:00");
    // 1500.25 × 10000 = 15002500: currency is held scaled by 10^4.
    EXPECT_EQ(row[static_cast<std::size_t>(c.columnIndex("Cost"))].currencyScaled(), 15002500);
    EXPECT_EQ(row[static_cast<std::size_t>(c.columnIndex("Retired"))], Variant(false));
}

TEST_F(DialectEngineTest, AJoinNamesRepeatedColumnsByTableAndReadsItsRowsByKey) {
    auto c = s->query(
        "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON "
        "Vehicles.[Division ID] = Divisions.[Division ID] ORDER BY Vehicles.[Asset ID]");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c.kind(), CursorKind::Joined);
    // The join is not ordered by key, so the cursor has no key to give.
    EXPECT_EQ(c.key(0), -1) << "a join's rows have no one identity to write back to";
    EXPECT_EQ(c.baseTable(), "");
    // Description is in both tables, so each copy is named by its table; Division ID is selected
    // only once, so its bare name finds it.
    EXPECT_GE(c.columnIndex("Vehicles.Description"), 0);
    EXPECT_GE(c.columnIndex("Divisions.Description"), 0);
    EXPECT_GE(c.columnIndex("Division ID"), 0);
    const auto row = *c.row(0);
    // 'no' meets 'NO': text compares without regard to case.
    EXPECT_EQ(row[static_cast<std::size_t>(c.columnIndex("Divisions.Description"))].toText(), "North");
}

TEST_F(DialectEngineTest, StatementsWithParametersAndTheJetDeleteFormRespectRowLocks) {
    fu::test::HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    // Row 1 is T1, whose division 'no' matches the parameter 'NO' below.
    ASSERT_EQ(a.call("lock Vehicles 1"), "ok");
    // The statement meets the helper's lock and fails with 3260, naming WS-A as the holder.
    auto e = errorOf([&] { s->execute("DELETE * FROM [Vehicles] WHERE [Division ID] = ?", {Variant("NO")}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3260);
    EXPECT_EQ(e->holder().computerName, "WS-A");
    // V2 is not locked, so its delete goes through.
    EXPECT_EQ(s->execute("DELETE * FROM [Vehicles] WHERE [Division ID] = ?", {Variant("so")}), 1);
    // V2 was deleted above, so no row matches.
    EXPECT_EQ(s->execute("UPDATE [Vehicles] SET Notes = ? WHERE [Asset ID] = ?", {Variant("it's fine"), Variant("V2")}),
              0);
    ASSERT_EQ(a.call("unlock Vehicles 1"), "ok");
    // With the lock released, the apostrophe passes as a parameter value and needs no quoting.
    EXPECT_EQ(s->execute("UPDATE [Vehicles] SET Notes = ? WHERE [Division ID] = 'NO'", {Variant("it's fine")}), 1);
    // Only T1 is left, so row 0 is the row just updated.
    EXPECT_EQ((*s->query("SELECT Notes FROM Vehicles").row(0))[0].toText(), "it's fine");
}

TEST_F(DialectEngineTest, ErrorsOfTheDialectKeepTheirNumbers) {
    struct Case {
        const char* sql;
        long number;
    } cases[] = {
        {"SELEKT * FROM Vehicles", 3129},
        {"SELECT * FROM Nowhere", 3078},
        {"SELECT CLng('abc') AS X FROM Vehicles", 3464},
    };
    for (const auto& c : cases) {
        try {
            // The three statements fail, in turn, on a misspelled keyword, an unknown table and
            // text that CLng cannot convert; a statement that runs is reported as a failure.
            s->query(c.sql);
            ADD_FAILURE() << c.sql;
        } catch (const fu::sys::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.sql << ": " << e.description();
        }
    }
}

}  // namespace
}  // namespace fu::db::test
