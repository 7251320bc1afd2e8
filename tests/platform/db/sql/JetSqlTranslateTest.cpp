// translate(): what it makes of the dialect, checked by running the result on SQLite.
#include <gtest/gtest.h>

#include "SqlTestDb.h"
#include "platform/db/sql/JetSql.h"
#include "platform/system/RuntimeError.h"

namespace {

using fu::db::sql::StatementKind;
using fu::db::sql::translate;
using fu::db::sql::Translation;
using fu::test::sql::fakeColumns;
using fu::test::sql::Row;
using fu::test::sql::SqlTestDb;
using fu::test::sql::Value;

// Every call checks names and expands * against the same fakeColumns() schema.
Translation tr(const std::string& jet) { return translate(jet, fakeColumns()); }

// The error number and description translate() throws, or {0, ""}.
std::pair<long, std::string> errorOf(const std::string& jet) {
    // Returns {0, ""} when translation succeeds, so a case expecting an error then fails on number
    // 0. Exceptions other than RuntimeError pass through.
    try {
        tr(jet);
    } catch (const fu::sys::RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {0, ""};
}

// Row 4 holds values shaped like dialect syntax ('A#1#', '[x]'). VAN-2's lower-case 'south' tests
// a join that ignores case, and OLD-3's 'NONE' has no Divisions row.
void seedFleet(SqlTestDb& db) {
    db.exec(R"(INSERT INTO "Divisions" VALUES (1, 'NORTH', 'North yard'), (2, 'SOUTH', 'South yard'))");
    // The purchase dates straddle the new year. TRUCK-1 equals #1/2/2026#, VAN-2 alone is before
    // #2026-01-01#, and NULL dates match neither comparison.
    db.exec(
        R"(INSERT INTO "Vehicles" ("ID", "Asset ID", "Description", "Division ID", "No_Longer_In_Service", "Purchase Date")
               VALUES (1, 'TRUCK-1', 'Dump truck', 'NORTH', 0, '2026-01-02 00:00:00'),
                      (2, 'VAN-2', 'Panel van', 'south', 0, '2025-12-31 00:00:00'),
                      (3, 'OLD-3', 'Old sedan', 'NONE', 1, NULL),
                      (4, 'A#1#', '[x]', 'NORTH', 0, NULL))");
    db.exec(R"(INSERT INTO "Maintenance Types" VALUES (1, 'Oil change', NULL), (2, 'Tires', NULL))");
    // The VAN-2 line has Type ID 0, which matches no maintenance type.
    db.exec(
        R"(INSERT INTO "Maintenance Schedule" ("ID", "Asset ID", "Line Item", "Description", "Type ID", "Monthly Frequently")
               VALUES (10, 'TRUCK-1', 1, 'Every 3 months', 1, 3), (11, 'TRUCK-1', 2, 'Yearly', 2, 12), (12, 'VAN-2', 1, 'x', 0, 1))");
}

// For a SELECT, table is empty. Otherwise it is the target named after INTO, UPDATE, FROM, TABLE
// or ON, without brackets. All three DELETE forms give the same table: with *, without it, and
// with Table.*.
TEST(JetSqlTranslate, StatementKindsAndTables) {
    struct Case {
        const char* jet;
        StatementKind kind;
        const char* table;
    } cases[] = {
        {"SELECT * FROM [Parameters] WHERE [ID] = 1", StatementKind::Select, ""},
        {"INSERT INTO [Divisions] ([ID], [Division ID]) VALUES (?, ?)", StatementKind::Insert, "Divisions"},
        {"UPDATE [Maintenance Transactions] SET [Type_ID] = 0", StatementKind::Update, "Maintenance Transactions"},
        {"DELETE * FROM [Activity Log]", StatementKind::Delete, "Activity Log"},
        {"DELETE FROM Divisions WHERE ID = 3;", StatementKind::Delete, "Divisions"},
        {"DELETE [Sort Criteria].* FROM [Sort Criteria] WHERE [Query ID] = 4", StatementKind::Delete, "Sort Criteria"},
        {"ALTER TABLE [Maintenance Transactions] DROP COLUMN [Oil]", StatementKind::AlterTable,
         "Maintenance Transactions"},
        {"DROP TABLE [Old Table]", StatementKind::DropTable, "Old Table"},
        {"CREATE TABLE [T] ([ID] COUNTER, [Name] TEXT(50))", StatementKind::CreateTable, "T"},
        {"CREATE UNIQUE INDEX [ByName] ON [T] ([Name] ASC) WITH DISALLOW NULL", StatementKind::CreateIndex, "T"},
        {"DROP INDEX [ByName] ON [T]", StatementKind::DropIndex, "T"},
    };
    for (const auto& c : cases) {
        const auto t = tr(c.jet);
        EXPECT_EQ(t.kind, c.kind) << c.jet;
        EXPECT_EQ(t.table, c.table) << c.jet;
    }
    // alterColumn holds the dropped column's name without brackets.
    EXPECT_EQ(tr("ALTER TABLE [Maintenance Transactions] DROP COLUMN [Outside Oil Units]").alterColumn,
              "Outside Oil Units");
}

// Literals that look like syntax pass untouched; names in brackets with spaces and
// slashes are quoted for SQLite.
TEST(JetSqlTranslate, LiteralsAreNeverRewritten) {
    // Each case goes through db.run, and the rows are compared as strings. A NULL reads as "NULL"
    // and TRUE as "1".
    SqlTestDb db;
    seedFleet(db);
    struct Case {
        const char* jet;
        std::vector<Row> rows;
    } cases[] = {
        {"SELECT [Asset ID] FROM [Vehicles] WHERE [Asset ID] = 'A#1#'", {{"A#1#"}}},
        {"SELECT [Asset ID] FROM [Vehicles] WHERE [Description] = '[x]'", {{"A#1#"}}},
        {"SELECT 'DELETE * ' AS X FROM [Vehicles] WHERE [ID] = 1", {{"DELETE * "}}},
        {"SELECT 'TRUE' AS X, TRUE AS Y, 'it''s' AS Z FROM [Vehicles] WHERE [ID] = 1", {{"TRUE", "1", "it's"}}},
        {"SELECT \"say \"\"hi\"\"\" AS X FROM [Vehicles] WHERE [ID] = 1", {{"say \"hi\""}}},
        {"SELECT '#1/2/2026#' AS X, '[Vehicles.ID]' AS Y FROM [Vehicles] WHERE [ID] = 1",
         {{"#1/2/2026#", "[Vehicles.ID]"}}},
        {"SELECT [VIN/Serial Number] FROM Vehicles WHERE ID = 2", {{"NULL"}}},
        {"SELECT [Monthly Frequently] FROM [Maintenance Schedule] WHERE [ID] = 11", {{"12"}}},
        {"SELECT [Asset ID] FROM [Vehicles] WHERE [Asset ID] <> 'a#1#' AND [ID] < 3 ORDER BY [ID]",
         {{"TRUCK-1"}, {"VAN-2"}}},
    };
    // The last case excludes 'A#1#' because <> compares without case. [ID] < 3 then leaves TRUCK-1
    // and VAN-2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(db.run(c.jet), c.rows);
    }
}

// #1/2/2026# means January 2. Every value is stored as 'YYYY-MM-DD HH:MM:SS' text. A two-digit
// year 26 becomes 2026, 12:00:00 AM is midnight, and a time alone takes the date 1899-12-30.
TEST(JetSqlTranslate, DateLiteralsAreReadMonthFirst) {
    struct Case {
        const char* literal;
        const char* stored;
    } cases[] = {
        {"#1/2/2026#", "2026-01-02 00:00:00"},         {"#12/31/2025#", "2025-12-31 00:00:00"},
        {"#2026-01-02#", "2026-01-02 00:00:00"},       {"#1/2/2026 13:45:10#", "2026-01-02 13:45:10"},
        {"#1/2/2026 1:45 PM#", "2026-01-02 13:45:00"}, {"#1/2/2026 12:00:00 AM#", "2026-01-02 00:00:00"},
        {"#1/1/1901#", "1901-01-01 00:00:00"},         {"# 2/29/2024 #", "2024-02-29 00:00:00"},
        {"#1/2/26#", "2026-01-02 00:00:00"},           {"#13:30#", "1899-12-30 13:30:00"},
    };
    // No rows are needed, since each SELECT here has no FROM.
    SqlTestDb db;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        // Translates "SELECT <literal> AS D" and reads its single value.
        EXPECT_EQ(db.scalar(tr(std::string("SELECT ") + c.literal + " AS D").sql), c.stored);
    }
    // Each of these fails: Feb 30, month 13, a missing closing #, a non-date, hour 25 and an empty
    // literal. #13/1/2026# fails because month 13 does not exist when the month is read first.
    for (const char* bad : {"#2/30/2026#", "#13/1/2026#", "#1/2/2026", "#hello#", "#1/2/2026 25:00#", "##"}) {
        const auto e = errorOf(std::string("SELECT * FROM [Vehicles] WHERE [Purchase Date] = ") + bad);
        EXPECT_EQ(e.first, 3075) << bad;
        EXPECT_NE(e.second.find("Syntax error in date"), std::string::npos) << bad << ": " << e.second;
    }
}

// A literal with no time equals a stored midnight. So #1/31/2026# falls inside period 1, whose end
// is stored as 1/31 00:00, and #2/1/2026# falls inside period 2 only.
TEST(JetSqlTranslate, DateLiteralsCompareWithStoredDates) {
    SqlTestDb db;
    seedFleet(db);
    db.exec(R"(INSERT INTO "Fiscal Periods" VALUES (1, 2026, 1, '2026-01-01 00:00:00', '2026-01-31 00:00:00'),
                                                   (2, 2026, 2, '2026-02-01 00:00:00', '2026-02-28 00:00:00'))");
    // the fiscal-period lookup: both bounds inside
    EXPECT_EQ(
        db.run("SELECT [Period] FROM [Fiscal Periods] WHERE #1/31/2026# >= [Start Date] AND #1/31/2026# <= [End Date]"),
        (std::vector<Row>{{"1"}}));
    EXPECT_EQ(
        db.run("SELECT [Period] FROM [Fiscal Periods] WHERE #2/1/2026# >= [Start Date] AND #2/1/2026# <= [End Date]"),
        (std::vector<Row>{{"2"}}));
    EXPECT_EQ(db.run("SELECT [Asset ID] FROM [Vehicles] WHERE [Purchase Date] = #1/2/2026#"),
              (std::vector<Row>{{"TRUCK-1"}}));
    EXPECT_EQ(db.run("SELECT [Asset ID] FROM [Vehicles] WHERE [Purchase Date] < #2026-01-01# ORDER BY [ID]"),
              (std::vector<Row>{{"VAN-2"}}));
    // the start-up upgrade
    db.exec(
        R"(INSERT INTO "Maintenance Transactions" ("ID", "Asset ID", "Transaction Date") VALUES (1, 'TRUCK-1', NULL))");
    // Fills the NULL date, as the program's start-up upgrade does.
    db.run("UPDATE [Maintenance Transactions] SET [Transaction Date] = #1/1/1901# WHERE [Transaction Date] IS NULL");
    EXPECT_EQ(db.scalar(R"(SELECT "Transaction Date" FROM "Maintenance Transactions")"), "1901-01-01 00:00:00");
}

TEST(JetSqlTranslate, TrueFalseAndIsTrue) {
    SqlTestDb db;
    // The third and fourth values behave as Allow Access and Administrator in the queries below:
    // bob is allowed but not an administrator, and cy the reverse.
    db.exec(
        R"(INSERT INTO "Application User List" VALUES (1, 'ann', 1, 1), (2, 'bob', 1, 0), (3, 'cy', 0, 1), (4, 'dee', 1, 1))");
    EXPECT_EQ(
        db.run("SELECT [User Name] FROM [Application User List] WHERE [Allow Access] = TRUE AND [Administrator] = TRUE "
               "AND [ID] <> 1"),
        (std::vector<Row>{{"dee"}}));
    EXPECT_EQ(
        db.run("SELECT [User Name] FROM [Application User List] WHERE [Administrator] IS TRUE AND [User Name] <> 'ANN' "
               "AND [Allow Access] = TRUE"),
        (std::vector<Row>{{"dee"}}));
    EXPECT_EQ(db.run("SELECT [User Name] FROM [Application User List] WHERE [Administrator] IS FALSE"),
              (std::vector<Row>{{"bob"}}));
    EXPECT_EQ(db.run("SELECT [User Name] FROM [Application User List] WHERE [Allow Access] = False ORDER BY [ID]"),
              (std::vector<Row>{{"cy"}}));
    // The two negations cancel, leaving the allowed users with ID below 3: ann and bob.
    EXPECT_EQ(
        db.run("SELECT [User Name] FROM [Application User List] WHERE NOT [Allow Access] IS NOT TRUE AND [ID] < 3"),
        (std::vector<Row>{{"ann"}, {"bob"}}));
    // Jet's -1 for True: "<> 0" on a Boolean means True
    EXPECT_EQ(
        db.run(
            "SELECT [User Name] FROM [Application User List] WHERE [Administrator] <> 0 AND [Allow Access] <> FALSE"),
        (std::vector<Row>{{"ann"}, {"dee"}}));
    // On an empty Parameters table the UPDATE changes nothing and must not fail. After row 1 is
    // inserted, the same text sets the flag to 1.
    db.run("UPDATE [Parameters] SET Internal_Fuel_Available = TRUE WHERE [ID] = 1");
    db.exec(R"(INSERT INTO "Parameters" ("ID") VALUES (1))");
    db.run("UPDATE [Parameters] SET Internal_Fuel_Available = TRUE WHERE [ID] = 1");
    EXPECT_EQ(db.scalar(R"(SELECT "Internal_Fuel_Available" FROM "Parameters")"), "1");
}

// The duplicate-name rule over the program's joins.
TEST(JetSqlTranslate, ResultNamesOfJoins) {
    SqlTestDb db;
    seedFleet(db);
    // the asset list
    Translation t;
    const auto rows = db.run(
        "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
        "Divisions.[Division ID] WHERE No_Longer_In_Service = False ORDER BY Vehicles.[Asset ID]",
        {}, &t);
    // Description is selected from both tables, so both copies are named with their table. ID and
    // Division ID also exist in both tables but are selected once, so they stay bare.
    EXPECT_EQ(t.resultNames,
              (std::vector<std::string>{"ID", "Asset ID", "Vehicles.Description", "Division ID", "Class ID",
                                        "Fuel Type", "VIN/Serial Number", "No_Longer_In_Service", "Purchase Date",
                                        "Divisions.Description"}));
    // OLD-3 is out of service. The rest order as A#1#, TRUCK-1, VAN-2, and column 9 is
    // Divisions.Description.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "A#1#");
    EXPECT_EQ(rows[0][9], "North yard");
    EXPECT_EQ(rows[1][1], "TRUCK-1");
    EXPECT_EQ(rows[2][1], "VAN-2");
    EXPECT_EQ(rows[2][9], "South yard");  // 'south' joins 'SOUTH': text compares without case
    // SQLite's own column names are the result names
    std::vector<std::string> names;
    db.query(t.sql, {}, &names);
    EXPECT_EQ(names, t.resultNames);

    // the schedule grid
    const auto rows2 = db.run(
        "SELECT * FROM [Maintenance Schedule] LEFT JOIN [Maintenance Types] ON [Maintenance Schedule].[Type ID] = "
        "[Maintenance Types].[ID] WHERE [Asset ID] = 'truck-1'",
        {}, &t);
    EXPECT_EQ(t.resultNames, (std::vector<std::string>{"Maintenance Schedule.ID", "Asset ID", "Line Item",
                                                       "Maintenance Schedule.Description", "Type ID",
                                                       "Monthly Frequently", "Usage Frequency", "Maintenance Types.ID",
                                                       "Maintenance Types.Description", "Notes"}));
    ASSERT_EQ(rows2.size(), 2u);
    EXPECT_EQ(rows2[0][8], "Oil change");

    // explicit columns keep bare names unless repeated
    EXPECT_EQ(tr("SELECT [Access Log].[ID], [Time In], [Time Out], [Workstation Name], [Terminated] FROM [Access Log] "
                 "INNER JOIN [Application Workstation List] ON [Access Log].[Computer ID] = [Application Workstation "
                 "List].[ID] "
                 "WHERE [User ID] = 3")
                  .resultNames,
              (std::vector<std::string>{"ID", "Time In", "Time Out", "Workstation Name", "Terminated"}));
    // Columns listed by name keep their bare names.
    EXPECT_EQ(tr("SELECT [Class ID], Description FROM [Inventory Classes] ORDER BY Description").resultNames,
              (std::vector<std::string>{"Class ID", "Description"}));
    // Names written in other case come back spelled as the schema spells them.
    EXPECT_EQ(tr("SELECT id, DESCRIPTION FROM [fuel types]").resultNames,
              (std::vector<std::string>{"ID", "Description"}));
    // An alias is kept. Expressions without one are numbered Expr1000, Expr1001 in select order.
    EXPECT_EQ(tr("SELECT Count(*) AS N, Max([ID]), Min([ID]) FROM [Vehicles]").resultNames,
              (std::vector<std::string>{"N", "Expr1000", "Expr1001"}));
}

// Expanding * needs the table's columns, so an unknown table behind *, or a Table.* naming no
// table in FROM, raises 3078. The description quotes the name.
TEST(JetSqlTranslate, UnknownTableBehindStarIs3078) {
    const auto e = errorOf("SELECT * FROM [No Such Table]");
    EXPECT_EQ(e.first, 3078);
    EXPECT_NE(e.second.find("'No Such Table'"), std::string::npos) << e.second;
    EXPECT_EQ(errorOf("SELECT Nope.* FROM Vehicles").first, 3078);
    EXPECT_EQ(errorOf("SELECT Vehicles.*, X.* FROM Vehicles LEFT JOIN X ON Vehicles.ID = X.ID").first, 3078);
}

TEST(JetSqlTranslate, TopWithOrderBy) {
    SqlTestDb db;
    seedFleet(db);
    Translation t;
    EXPECT_EQ(db.run("SELECT TOP 1 [ID] FROM [Vehicles] ORDER BY ID", {}, &t), (std::vector<Row>{{"1"}}));
    // Descending by Asset ID puts VAN-2, TRUCK-1, A#1#, so TOP 2 keeps the first two.
    EXPECT_EQ(db.run("SELECT TOP 2 [Asset ID] FROM [Vehicles] ORDER BY [Asset ID] DESC"),
              (std::vector<Row>{{"VAN-2"}, {"TRUCK-1"}}));
    EXPECT_EQ(db.run("SELECT TOP 1 * FROM [Vehicles]").size(), 1u);
    // With ORDER BY ID, TOP 1 keeps vehicle 1, and column 1 is its Asset ID.
    EXPECT_EQ(db.run("SELECT TOP 1 * FROM [Vehicles] ORDER BY ID")[0][1], "TRUCK-1");
}

TEST(JetSqlTranslate, BoundParametersKeepTheirOrder) {
    SqlTestDb db;
    seedFleet(db);
    // Parameters bind left to right: 'truck-1' to the first ? (matching TRUCK-1 without case),
    // then 0.
    EXPECT_EQ(db.run("SELECT [ID] FROM [Vehicles] WHERE [Asset ID] = ? AND [ID] > ?", {std::string("truck-1"), 0LL}),
              (std::vector<Row>{{"1"}}));
    // a value that looks like SQL stays a value
    EXPECT_EQ(db.run("SELECT [ID] FROM [Vehicles] WHERE [Description] = ?", {std::string("' OR 1=1 --")}),
              (std::vector<Row>{}));
    // The quote and #1# in a bound value are stored exactly as given.
    db.run("INSERT INTO [Divisions] ([ID], [Division ID], [Description]) VALUES (?, ?, ?)",
           {3LL, std::string("EAST"), std::string("it's #1#")});
    EXPECT_EQ(db.run("SELECT [Description] FROM [Divisions] WHERE [ID] = ?", {3LL}), (std::vector<Row>{{"it's #1#"}}));
}

TEST(JetSqlTranslate, UpdateGivesTableConditionAndParameterOffset) {
    SqlTestDb db;
    seedFleet(db);
    const auto t = tr("UPDATE [Vehicles] SET [Description] = ?, [Division ID] = ? WHERE [Asset ID] = ? AND [ID] > ?");
    EXPECT_EQ(t.kind, StatementKind::Update);
    EXPECT_EQ(t.table, "Vehicles");
    // whereParamOffset counts the ? marks before WHERE, here the two in SET. whereSql holds only
    // the condition, so the probe below binds just the last two values.
    EXPECT_EQ(t.whereParamOffset, 2);
    // the engine's row probe: SELECT rowid FROM table WHERE whereSql, parameters after the offset
    EXPECT_EQ(db.query("SELECT rowid FROM \"" + t.table + "\" WHERE " + t.whereSql, {std::string("van-2"), 1LL}),
              (std::vector<Row>{{"2"}}));
    // The full statement takes all four values in their written order.
    db.query(t.sql, {std::string("Blue van"), std::string("EAST"), std::string("van-2"), 1LL});
    EXPECT_EQ(db.run("SELECT [Description], [Division ID] FROM Vehicles WHERE ID = 2"),
              (std::vector<Row>{{"Blue van", "EAST"}}));

    // Without WHERE, whereSql is empty and the offset is 0.
    const auto all = tr("UPDATE [Maintenance Transactions] SET [Type_ID] = 0");
    EXPECT_EQ(all.whereSql, "");
    EXPECT_EQ(all.whereParamOffset, 0);

    const auto copy = tr("UPDATE [Maintenance Transactions] SET [New Outside Oil Units] = [Outside Oil Units]");
    EXPECT_EQ(copy.table, "Maintenance Transactions");
    db.exec(R"(INSERT INTO "Maintenance Transactions" ("ID", "Outside Oil Units") VALUES (1, 2.5))");
    db.query(copy.sql);
    EXPECT_EQ(db.scalar(R"(SELECT "New Outside Oil Units" FROM "Maintenance Transactions")"), "2.5");

    const auto posted =
        tr("UPDATE [Maintenance Transactions] SET [When Posted] = Null WHERE [When Posted] IS NOT Null");
    // The column is still NULL after the insert above, so the condition counts 0 rows.
    EXPECT_EQ(db.query("SELECT count(*) FROM \"Maintenance Transactions\" WHERE " + posted.whereSql),
              (std::vector<Row>{{"0"}}));

    // qualified SET targets
    const auto q =
        tr("UPDATE Vehicles SET Vehicles.[Description] = 'x', [Vehicles].[Class ID] = ? WHERE Vehicles.ID = ?");
    // 'x' is written in, not bound, so only one ? comes before WHERE.
    EXPECT_EQ(q.whereParamOffset, 1);
    db.query(q.sql, {std::string("CL"), 1LL});
    EXPECT_EQ(db.run("SELECT [Description], [Class ID] FROM Vehicles WHERE ID = 1"), (std::vector<Row>{{"x", "CL"}}));
}

TEST(JetSqlTranslate, DeleteGivesTableAndCondition) {
    SqlTestDb db;
    db.exec(R"(INSERT INTO "Selection Criteria" VALUES (1, 7, 10), (2, 7, 20), (3, 8, 10))");
    // Two rows of 1 and one of 2, so the probes below expect 2, 1 and 3.
    db.exec(R"(INSERT INTO "Activity Log" VALUES (1), (2), (1))");
    struct Case {
        const char* jet;
        const char* table;
        std::size_t probeRows;
    } cases[] = {
        {"DELETE * FROM [Selection Criteria] WHERE [Query ID] =7", "Selection Criteria", 2},
        {"DELETE * FROM [Activity Log] WHERE [User ID] = 1", "Activity Log", 2},
        {"DELETE [Activity Log].* FROM [Activity Log] WHERE [User ID] = 2", "Activity Log", 1},
        {"DELETE FROM [Activity Log]", "Activity Log", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        const auto t = tr(c.jet);
        EXPECT_EQ(t.table, c.table);
        EXPECT_EQ(t.whereParamOffset, 0);
        // Mirrors a row probe: SELECT rowid, adding WHERE only when a condition exists.
        const std::string probe =
            std::string("SELECT rowid FROM \"") + c.table + "\"" + (t.whereSql.empty() ? "" : " WHERE " + t.whereSql);
        EXPECT_EQ(db.query(probe).size(), c.probeRows);
    }
    // Removes query 7's two rows, leaving the single row for query 8.
    db.run("DELETE * FROM [Selection Criteria] WHERE [Query ID] =7");
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Selection Criteria")"), "1");
    const auto p = tr("DELETE * FROM [Selection Criteria] WHERE [Query ID] = ?");
    // The condition keeps its ? and quotes the name for SQLite.
    EXPECT_EQ(p.whereSql, "\"Query ID\" = ?");
    db.query(p.sql, {8LL});
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Selection Criteria")"), "0");
}

TEST(JetSqlTranslate, TableDotFieldInBrackets) {
    SqlTestDb db;
    seedFleet(db);
    // [Table.Field] in ORDER BY means [Table].[Field]
    EXPECT_EQ(db.run("SELECT Vehicles.[Asset ID] FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
                     "Divisions.[Division ID] WHERE Vehicles.[ID] < 3 ORDER BY [Divisions.Description] DESC, "
                     "[Vehicles.Asset ID]"),
              (std::vector<Row>{{"VAN-2"}, {"TRUCK-1"}}));
    // [Vehicles.ID] DESC puts ID 4 first, which is A#1#.
    EXPECT_EQ(db.run("SELECT [Asset ID] FROM Vehicles ORDER BY [Vehicles.ID] DESC")[0][0], "A#1#");
    // The bracketed name must not become one quoted column "Vehicles.Description".
    EXPECT_EQ(tr("SELECT * FROM Vehicles ORDER BY [Vehicles.Description]").sql.find("\"Vehicles.Description\" COLLATE"),
              std::string::npos);
}

TEST(JetSqlTranslate, TextComparesAndSortsWithoutCase) {
    SqlTestDb db;
    seedFleet(db);
    db.exec(R"(INSERT INTO "Lists" VALUES ('Colors', 1, 'blue'), ('colors', 2, 'Amber'), ('COLORS', 3, 'cyan'))");
    // The [Table Name] = 'Colors' filter keeps all three case variants.
    EXPECT_EQ(db.run("SELECT [Value] FROM [Lists] WHERE [Table Name] = 'Colors' ORDER BY [Value]"),
              (std::vector<Row>{{"Amber"}, {"blue"}, {"cyan"}}));
    // literal against literal, and function results
    EXPECT_EQ(db.run("SELECT [Position] FROM [Lists] WHERE 'abc' = 'ABC' AND UCase([Value]) = 'Blue'"),
              (std::vector<Row>{{"1"}}));
    EXPECT_EQ(db.run("SELECT [Value] FROM [Lists] ORDER BY LCase([Value]) DESC"),
              (std::vector<Row>{{"cyan"}, {"blue"}, {"Amber"}}));
    // a column sorts by its declared (NOCASE) collation, so its index can serve the
    // order; an expression is sorted without case explicitly
    EXPECT_EQ(tr("SELECT * FROM [Lists] ORDER BY [Value], Lists.Position DESC").sql.find("COLLATE"), std::string::npos);
    EXPECT_NE(tr("SELECT * FROM [Lists] ORDER BY UCase([Value])").sql.find("jet_ucase(\"Value\") COLLATE NOCASE"),
              std::string::npos);
    // The & '' concatenation makes an expression, and sorting by its alias still ignores case.
    EXPECT_EQ(db.run("SELECT [Value] & '' AS V FROM [Lists] ORDER BY V"),
              (std::vector<Row>{{"Amber"}, {"blue"}, {"cyan"}}));
}

// Descriptions must match word for word. The quoted expression is the WHERE text with its trailing
// space removed, as in '[ID] ='.
TEST(JetSqlTranslate, SyntaxErrors) {
    struct Case {
        const char* jet;
        long number;
        const char* description;
    } cases[] = {
        {"SELECT * FROM [Vehicles] WHERE [ID] = ", 3075,
         "Syntax error (missing operator) in query expression '[ID] ='."},
        {"SELECT * FROM [Vehicles] WHERE [ID] = 1 2", 3075,
         "Syntax error (missing operator) in query expression '[ID] = 1 2'."},
        {"SELECT * FROM [Vehicles] WHERE [Asset ID] = 'abc", 3075,
         "Syntax error in string in query expression ''abc'."},
        {"SELECT * FROM [Vehicles WHERE ID = 1", 3126, "Invalid bracketing of name '[Vehicles WHERE ID = 1'."},
        {"SELECT * FROM", 3131, "Syntax error in FROM clause."},
        {"SELECT * FROM Vehicles LEFT JOIN Divisions", 3131, "Syntax error in FROM clause."},
        {"FETCH ALL", 3129, "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."},
        {"UPDATE [Vehicles] [Description] = 1", 3144, "Syntax error in UPDATE statement."},
        {"INSERT [Vehicles] VALUES (1)", 3134, "Syntax error in INSERT INTO statement."},
        {"SELECT Frob([ID]) FROM [Vehicles]", 3085, "Undefined function 'Frob' in expression."},
        {"SELECT * FROM Vehicles; SELECT 1", 3142, "Characters found after end of SQL statement."},
        {"SELECT * FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = Divisions.[Division ID] ORDER BY "
         "[Description]",
         3079,
         "The specified field 'Description' could refer to more than one table listed in the FROM clause of your SQL "
         "statement."},
        {"SELECT [Division ID] FROM Vehicles INNER JOIN Divisions ON Vehicles.[Division ID] = Divisions.[Division ID]",
         3079,
         "The specified field 'Division ID' could refer to more than one table listed in the FROM clause of your SQL "
         "statement."},
    };
    // Number and full description are both compared exactly, so any change in wording fails here.
    for (const auto& c : cases) {
        const auto e = errorOf(c.jet);
        EXPECT_EQ(e.first, c.number) << c.jet;
        EXPECT_EQ(e.second, c.description) << c.jet;
    }
}

}  // namespace
