// The rest of the dialect: Jet forms SQLite cannot run as written, and the Jet
// functions, each translated and run.
#include <gtest/gtest.h>

#include "SqlTestDb.h"
#include "platform/db/sql/JetSql.h"
#include "platform/system/Clock.h"
#include "platform/system/RuntimeError.h"

namespace {

using fu::db::sql::StatementKind;
using fu::db::sql::translate;
using fu::db::sql::Translation;
using fu::test::sql::fakeColumns;
using fu::test::sql::Row;
using fu::test::sql::SqlTestDb;
using fu::test::sql::Value;

// Translates against the fake column set without running anything, for tests that check the
// translation itself or its errors.
Translation tr(const std::string& jet) { return translate(jet, fakeColumns()); }

// Three divisions, with EAST's description Null; four vehicles, with row 3's description, fuel and
// date Null and row 4 on EAST; two fuel types. The Nulls and EAST feed the Null, Nz and
// join-delete cases.
void seed(SqlTestDb& db) {
    db.exec(
        R"(INSERT INTO "Divisions" VALUES (1, 'NORTH', 'North yard'), (2, 'SOUTH', 'South yard'), (3, 'EAST', NULL))");
    db.exec(
        R"(INSERT INTO "Vehicles" ("ID", "Asset ID", "Description", "Division ID", "Fuel Type", "No_Longer_In_Service", "Purchase Date")
               VALUES (1, 'TRUCK-1', 'Dump truck', 'NORTH', 1, 0, '2026-01-02 00:00:00'),
                      (2, 'VAN-2', 'Panel van', 'SOUTH', 2, 0, '2025-12-31 10:30:00'),
                      (3, 'OLD-3', NULL, 'NORTH', NULL, 1, NULL),
                      (4, 'TRUCK-22', 'Tow truck', 'EAST', 1, 0, '2024-02-29 00:00:00'))");
    db.exec(R"(INSERT INTO "Fuel Types" VALUES (1, 'Diesel', NULL), (2, 'Gasoline', NULL))");
}

// Builds an expected result list from brace-initialised rows, so an empty result can be written as
// rows({}).
std::vector<Row> rows(std::initializer_list<Row> r) { return std::vector<Row>(r); }

// Jet patterns: * matches any run, ? one character, # one digit, [..] a range and [!..] its
// complement. Matching ignores case, so 'truck*' finds TRUCK-1 and TRUCK-22, '*-#' skips
// TRUCK-22's two digits, and '[o-v]*' covers T, V and O.
TEST(JetSqlDialect, LikeWithJetWildcards) {
    SqlTestDb db;
    seed(db);
    struct Case {
        const char* where;
        std::vector<Row> ids;
    } cases[] = {
        {"[Asset ID] LIKE 'truck*'", rows({{"1"}, {"4"}})},
        {"[Asset ID] LIKE 'TRUCK-?'", rows({{"1"}})},
        {"[Asset ID] LIKE '*-#'", rows({{"1"}, {"2"}, {"3"}})},
        {"[Asset ID] LIKE '*-##'", rows({{"4"}})},
        {"[Asset ID] LIKE '[o-v]*'", rows({{"1"}, {"2"}, {"3"}, {"4"}})},
        {"[Asset ID] LIKE '[!t]*'", rows({{"2"}, {"3"}})},
        {"[Asset ID] NOT LIKE 'T*'", rows({{"2"}, {"3"}})},
        {"NOT [Asset ID] LIKE 'T*' AND [ID] > 2", rows({{"3"}})},
        {"[Description] LIKE '*truck' OR [ID] = 2", rows({{"1"}, {"2"}, {"4"}})},
        {"[Asset ID] LIKE ?", rows({{"2"}})},
        {"[Asset ID] LIKE 'V' & '*'", rows({{"2"}})},
        {"[Asset ID] LIKE '%'", rows({})},                        // % is no wildcard in Jet
        {"[Description] LIKE '*'", rows({{"1"}, {"2"}, {"4"}})},  // Null is not like anything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<Value> params;
        // Only the parameter case gets a bound value; 'van*' matches VAN-2 regardless of case.
        if (std::string(c.where).find("LIKE ?") != std::string::npos) params.push_back(std::string("van*"));
        EXPECT_EQ(db.run(std::string("SELECT [ID] FROM [Vehicles] WHERE ") + c.where + " ORDER BY [ID]", params),
                  c.ids);
    }
}

// & turns Null into empty text, so OLD-3's Null description leaves its label ending in ' - '.
TEST(JetSqlDialect, AmpersandConcatenation) {
    SqlTestDb db;
    seed(db);
    EXPECT_EQ(db.run("SELECT [Asset ID] & ' - ' & [Description] AS Label FROM [Vehicles] WHERE [ID] < 4 ORDER BY [ID]"),
              rows({{"TRUCK-1 - Dump truck"}, {"VAN-2 - Panel van"}, {"OLD-3 - "}}));
    // & binds below + and -, and above comparisons
    EXPECT_EQ(db.run("SELECT 'N' & 1 + 2 AS X, [ID] FROM [Vehicles] WHERE [Asset ID] = 'TRUCK' & '-' & (0 + 1)"),
              rows({{"N3", "1"}}));
    // Only when both sides are Null is the result Null.
    EXPECT_EQ(db.scalar(tr("SELECT Null & Null AS X").sql), "NULL");
}

TEST(JetSqlDialect, IIfNzAndConversions) {
    SqlTestDb db;
    seed(db);
    // Nz with no default turns the Null fuel type into empty text, and IIf takes
    // No_Longer_In_Service as a truth value.
    EXPECT_EQ(db.run("SELECT IIf([No_Longer_In_Service], 'out', 'in') AS S, Nz([Description], '(none)') AS D, "
                     "Nz([Fuel Type]) AS F FROM [Vehicles] WHERE [ID] IN (2, 3) ORDER BY [ID]"),
              rows({{"in", "Panel van", "2"}, {"out", "(none)", ""}}));
    // The comparison ignores case: row 3's IIf yields 'x', which equals 'X'.
    EXPECT_EQ(db.run("SELECT [ID] FROM [Vehicles] WHERE IIf([Description] Is Null, 'x', [Description]) = 'X'"),
              rows({{"3"}}));
    // Val skips spaces and stops at the first non-digit, giving 1234, and 0 for 'x'; CLng rounds
    // halves to even, 2.5 to 2 and 3.5 to 4; CBool(-1) and IsNull(Null) both give 1.
    EXPECT_EQ(db.run("SELECT Val('  12 34abc') AS A, Val('x') AS B, CLng('2.5') AS C, CLng(3.5) AS D, CStr(7) AS E, "
                     "CDbl('1.25') AS F, CBool(-1) AS G, IsNull(Null) AS H"),
              rows({{"1234", "0", "2", "4", "7", "1.25", "1", "1"}}));
    // Len counts characters, so 'héllo' is 5, and LCase lowers the non-ASCII Ä too.
    EXPECT_EQ(db.run("SELECT UCase$('abc') AS A, LCase('ÄBC') AS B, Len('héllo') AS C, Left('abcdef', 2) AS D, "
                     "Right('abcdef', 2) AS E, Mid('abcdef', 2, 3) AS F, Mid('abcdef', 4) AS G, Trim('  x ') AS H"),
              rows({{"ABC", "äbc", "5", "ab", "ef", "bcd", "def", "x"}}));
    // InStr is 1-based and ignores case, finding 'L' at 3; Str keeps a leading space for the sign;
    // Int floors -2.5 to -3 while Fix truncates it to -2.
    EXPECT_EQ(db.run("SELECT InStr('Hello', 'L') AS A, InStr(4, 'Hello', 'l') AS B, Replace('a-b-c', '-', '+') AS C, "
                     "Space(2) & '|' AS D, String(3, 'x') AS E, Str(5) AS F, Int(-2.5) AS G, Fix(-2.5) AS H"),
              rows({{"3", "4", "a+b+c", "  |", "xxx", " 5", "-3", "-2"}}));
    // Round sends halves to the even neighbour, 2.5 to 2 and 3.5 to 4, and gives 2.34 for 2.345;
    // the backslash operator divides to an integer, 7 by 2 giving 3.
    EXPECT_EQ(
        db.run(
            "SELECT Round(2.5) AS A, Round(3.5) AS B, Round(2.345, 2) AS C, Abs(-3) AS D, Sgn(-7) AS E, 7 MOD 3 AS F, "
            "7 \\ 2 AS G"),
        rows({{"2", "4", "2.34", "3", "-1", "1", "3"}}));
}

TEST(JetSqlDialect, DateFunctions) {
    SqlTestDb db;
    seed(db);
    // Row 2's date, 2025-12-31 10:30, is a Wednesday, which Weekday numbers 4 when Sunday counts
    // as 1.
    EXPECT_EQ(db.run("SELECT Year([Purchase Date]) AS Y, Month([Purchase Date]) AS M, Day([Purchase Date]) AS D, "
                     "Hour([Purchase Date]) AS H, Minute([Purchase Date]) AS N, Weekday([Purchase Date]) AS W "
                     "FROM [Vehicles] WHERE [ID] = 2"),
              rows({{"2025", "12", "31", "10", "30", "4"}}));
    EXPECT_EQ(db.run("SELECT [ID] FROM [Vehicles] WHERE Year([Purchase Date]) = 2026"), rows({{"1"}}));
    // DateAdd clamps to the month's end: a month after Jan 31 is Feb 28, and a year after Feb 29,
    // 2024 is Feb 28, 2025; two hours after 23:00 crosses into the next day.
    EXPECT_EQ(db.run("SELECT DateAdd('m', 1, #1/31/2026#) AS A, DateAdd('d', -1, [Purchase Date]) AS B, "
                     "DateAdd('yyyy', 1, #2/29/2024#) AS C, DateAdd('h', 2, #1/1/2026 23:00#) AS D FROM [Vehicles] "
                     "WHERE [ID] = 1"),
              rows({{"2026-02-28 00:00:00", "2026-01-01 00:00:00", "2025-02-28 00:00:00", "2026-01-02 01:00:00"}}));
    // DateDiff counts boundaries crossed, not time elapsed: two hours across midnight is 1 day,
    // Jan 31 to Feb 1 is 1 month, and Saturday Jan 3 to Sunday Jan 4, 2026 is 1 week.
    EXPECT_EQ(
        db.run(
            "SELECT DateDiff('d', #12/31/2025 23:00#, #1/1/2026 01:00#) AS A, DateDiff('m', #1/31/2026#, #2/1/2026#) "
            "AS B, "
            "DateDiff('yyyy', #12/31/2025#, #1/1/2026#) AS C, DateDiff('h', #1/1/2026 10:59#, #1/1/2026 11:00#) AS D, "
            "DateDiff('ww', #1/3/2026#, #1/4/2026#) AS E"),
        rows({{"1", "1", "1", "1", "1"}}));
    // DatePart gives quarter 3 for August, day 32 of the year for Feb 1 and weekday 1 for Sunday
    // Jan 4. DateSerial carries month 14 into February of the next year, reads year 26 as 2026 and
    // reads day 0 as the last day of the month before.
    EXPECT_EQ(
        db.run(
            "SELECT DatePart('q', #8/15/2026#) AS A, DatePart('y', #2/1/2026#) AS B, DatePart('w', #1/4/2026#) AS C, "
            "DateSerial(2026, 14, 1) AS D, DateSerial(26, 3, 0) AS E, CDate('1/2/2026') AS F, DateValue('2026-01-02 "
            "10:00:00') AS G"),
        rows({{"3", "32", "1", "2027-02-01 00:00:00", "2026-02-28 00:00:00", "2026-01-02 00:00:00",
               "2026-01-02 00:00:00"}}));
    // Date() and Now() read the program's clock
    auto clock = std::make_shared<fu::sys::FakeClock>(fu::sys::DateTime::fromParts(2026, 6, 15, 9, 5, 7));
    // A fixed clock makes Date() and Now() give known values; a year before Date() is 2025-06-15,
    // so only rows 1 and 2 qualify.
    fu::sys::installClock(clock);
    EXPECT_EQ(db.run("SELECT Date() AS D, Now() AS N"), rows({{"2026-06-15 00:00:00", "2026-06-15 09:05:07"}}));
    EXPECT_EQ(db.run("SELECT [ID] FROM [Vehicles] WHERE [Purchase Date] >= DateAdd('yyyy', -1, Date()) ORDER BY [ID]"),
              rows({{"1"}, {"2"}}));
    // Puts the real clock back; the checks above are EXPECTs, which do not leave the test, so this
    // line is reached even when they fail.
    fu::sys::installClock(std::make_shared<fu::sys::RealClock>());
}

TEST(JetSqlDialect, Format) {
    SqlTestDb db;
    seed(db);
    // For row 2's date, 'Short Date' gives m/d/yyyy, 'mmm' the short month name and 'nn' the
    // minutes, and 'mm' right after 'hh' is read as minutes too.
    EXPECT_EQ(db.run("SELECT Format([Purchase Date], 'yyyy') AS A, Format([Purchase Date], 'mm/dd/yy') AS B, "
                     "Format([Purchase Date], 'mmm d, yyyy') AS C, Format([Purchase Date], 'Short Date') AS D, "
                     "Format([Purchase Date], 'Long Date') AS E, Format([Purchase Date], 'h:nn AM/PM') AS F, "
                     "Format([Purchase Date], 'hh:mm') AS G FROM [Vehicles] WHERE [ID] = 2"),
              rows({{"2025", "12/31/25", "Dec 31, 2025", "12/31/2025", "Wednesday, December 31, 2025", "10:30 AM",
                     "10:30"}}));
    // A negative Currency value shows in parentheses, Null formats to empty text, and with no
    // format 12.5 stays as it is.
    EXPECT_EQ(
        db.run("SELECT Format(1234.5, '#,##0.00') AS A, Format(0.256, '0.0%') AS B, Format(-3, 'Currency') AS C, "
               "Format(7, '000') AS D, Format(1, 'Yes/No') AS E, Format(2.5, 'Fixed') AS F, Format(Null, 'x') AS G, "
               "Format(12.5) AS H"),
        rows({{"1,234.50", "25.6%", "($3.00)", "007", "Yes", "2.50", "", "12.5"}}));
}

TEST(JetSqlDialect, FirstLastAndAggregates) {
    SqlTestDb db;
    seed(db);
    Translation t;
    // NORTH, holding rows 1 and 3, is the only division with more than one vehicle; First and Last
    // follow row order, and Sum skips row 3's Null fuel type, giving 1.
    EXPECT_EQ(
        db.run("SELECT [Division ID], Count(*) AS N, First([Asset ID]) AS F, Last([Asset ID]) AS L, Sum([Fuel Type]) "
               "FROM [Vehicles] GROUP BY [Division ID] HAVING Count(*) > 1",
               {}, &t),
        rows({{"NORTH", "2", "TRUCK-1", "OLD-3", "1"}}));
    // The unnamed Sum column gets the generated name Expr1000, while the aliased columns keep
    // their aliases.
    EXPECT_EQ(t.resultNames, (std::vector<std::string>{"Division ID", "N", "F", "L", "Expr1000"}));
}

TEST(JetSqlDialect, DistinctrowSubqueriesUnionInBetween) {
    SqlTestDb db;
    seed(db);
    // DISTINCTROW over one table: rows 1 and 2 give NORTH and SOUTH.
    EXPECT_EQ(db.run("SELECT DISTINCTROW [Division ID] FROM [Vehicles] WHERE [ID] < 3 ORDER BY [Division ID]"),
              rows({{"NORTH"}, {"SOUTH"}}));
    EXPECT_EQ(db.run("SELECT DISTINCT [Division ID] FROM [Vehicles] ORDER BY [Division ID]"),
              rows({{"EAST"}, {"NORTH"}, {"SOUTH"}}));
    EXPECT_EQ(db.run("SELECT [ID] FROM [Vehicles] WHERE [Division ID] IN (SELECT [Division ID] FROM [Divisions] WHERE "
                     "[Description] LIKE 'North*') ORDER BY [ID]"),
              rows({{"1"}, {"3"}}));
    // The correlated EXISTS finds only NORTH, home of row 3, the one vehicle stored with
    // No_Longer_In_Service set to 1.
    EXPECT_EQ(db.run("SELECT [Division ID] FROM [Divisions] AS D WHERE EXISTS (SELECT * FROM [Vehicles] AS V WHERE "
                     "V.[Division ID] = D.[Division ID] AND V.[No_Longer_In_Service] = TRUE)"),
              rows({{"NORTH"}}));
    // BETWEEN includes its ends: row 1, at exactly midnight on Jan 2, 2026, is in; row 4 from 2024
    // and the Null row 3 are out.
    EXPECT_EQ(
        db.run("SELECT [ID] FROM [Vehicles] WHERE [Purchase Date] BETWEEN #1/1/2025# AND #1/2/2026# ORDER BY [ID]"),
        rows({{"1"}, {"2"}}));
    // NOT IN ignores case, so 'truck-1' excludes TRUCK-1.
    EXPECT_EQ(db.run("SELECT [ID] FROM [Vehicles] WHERE [Asset ID] NOT IN ('truck-1', 'VAN-2') ORDER BY [ID]"),
              rows({{"3"}, {"4"}}));
    Translation t;
    EXPECT_EQ(
        db.run("SELECT [Division ID] AS Code FROM [Divisions] WHERE [ID] = 1 UNION SELECT [Asset ID] FROM [Vehicles] "
               "WHERE [ID] = 2 ORDER BY 1",
               {}, &t),
        rows({{"NORTH"}, {"VAN-2"}}));
    // A UNION takes its column names from its first SELECT.
    EXPECT_EQ(t.resultNames, (std::vector<std::string>{"Code"}));
    // a subquery in FROM, and * over it
    EXPECT_EQ(
        db.run("SELECT * FROM (SELECT [ID], [Asset ID] FROM [Vehicles] WHERE [ID] > 2) AS X ORDER BY X.[ID]", {}, &t),
        rows({{"3", "OLD-3"}, {"4", "TRUCK-22"}}));
    EXPECT_EQ(t.resultNames, (std::vector<std::string>{"ID", "Asset ID"}));
    // Jet's parenthesised joins, and aliases
    EXPECT_EQ(
        db.run("SELECT V.[Asset ID], D.Description, F.Description FROM (Vehicles AS V INNER JOIN Divisions AS D ON "
               "V.[Division ID] = D.[Division ID]) LEFT JOIN [Fuel Types] AS F ON V.[Fuel Type] = F.ID WHERE V.ID = 1",
               {}, &t),
        rows({{"TRUCK-1", "North yard", "Diesel"}}));
    // In the join's result names, V.[Asset ID] reports plain Asset ID while both Description
    // columns keep their alias prefixes.
    EXPECT_EQ(t.resultNames, (std::vector<std::string>{"Asset ID", "D.Description", "F.Description"}));
    // functions named like join words inside ON
    EXPECT_EQ(db.run("SELECT V.ID FROM Vehicles AS V INNER JOIN Divisions AS D ON Left(V.[Division ID], 2) = "
                     "Left(D.[Division ID], 2) AND Right(V.[Asset ID], 1) = '1' LEFT JOIN [Fuel Types] ON "
                     "[Fuel Types].ID = V.[Fuel Type] ORDER BY V.ID"),
              rows({{"1"}}));
    // T!F
    EXPECT_EQ(db.run("SELECT Vehicles![Asset ID] FROM Vehicles WHERE Vehicles!ID = 2"), rows({{"VAN-2"}}));
}

TEST(JetSqlDialect, UpdateAndDeleteOverAJoin) {
    SqlTestDb db;
    seed(db);
    // An UPDATE over a join becomes an update of Vehicles alone: whereSql picks its rows, and
    // whereParamOffset 0 means the WHERE's ? is the statement's first parameter.
    const auto u =
        tr("UPDATE Vehicles INNER JOIN Divisions ON Vehicles.[Division ID] = Divisions.[Division ID] "
           "SET Vehicles.Description = Divisions.Description & ' unit' WHERE Divisions.ID = ?");
    EXPECT_EQ(u.kind, StatementKind::Update);
    EXPECT_EQ(u.table, "Vehicles");
    EXPECT_EQ(u.whereParamOffset, 0);
    // Divisions ID 1 is NORTH, so the bound 1 selects vehicles 1 and 3, which then take North
    // yard's description followed by ' unit'.
    EXPECT_EQ(db.query("SELECT rowid FROM \"Vehicles\" WHERE " + u.whereSql + " ORDER BY rowid", {1LL}),
              rows({{"1"}, {"3"}}));
    db.query(u.sql, {1LL});
    EXPECT_EQ(db.run("SELECT [Description] FROM [Vehicles] ORDER BY [ID]"),
              rows({{"North yard unit"}, {"Panel van"}, {"North yard unit"}, {"Tow truck"}}));

    // EAST is the division with a Null description, so the delete over the join removes only row
    // 4.
    const auto d =
        tr("DELETE Vehicles.* FROM Vehicles INNER JOIN Divisions ON Vehicles.[Division ID] = Divisions.[Division ID] "
           "WHERE Divisions.Description IS NULL");
    EXPECT_EQ(d.table, "Vehicles");
    EXPECT_EQ(db.query("SELECT rowid FROM \"Vehicles\" WHERE " + d.whereSql), rows({{"4"}}));
    db.query(d.sql);
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Vehicles")"), "3");
    // The pattern 'old*' ignores case and matches OLD-3, leaving 2 rows.
    const auto d2 = tr("DELETE FROM [Vehicles] WHERE [Asset ID] LIKE 'old*' AND [ID] > ?");
    EXPECT_EQ(d2.whereParamOffset, 0);
    db.query(d2.sql, {0LL});
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Vehicles")"), "2");
}

TEST(JetSqlDialect, InsertSelectAndDdl) {
    SqlTestDb db;
    seed(db);
    // INSERT with SELECT copies vehicles 1 and 2 as divisions 11 and 12.
    db.run(
        "INSERT INTO [Divisions] ([ID], [Division ID], [Description]) SELECT [ID] + 10, [Asset ID], 'copied' FROM "
        "[Vehicles] WHERE [ID] < 3");
    // Raw SQLite queries here find 'copied' by 'COPIED' and, below, 'abc' by 'ABC', so these
    // columns compare text without regard to case.
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Divisions" WHERE "Description" = 'COPIED')"), "2");
    db.run("CREATE TABLE [Work Table] ([ID] INTEGER, [Asset ID] TEXT(12), [Notes] MEMO)");
    db.run("INSERT INTO [Work Table] VALUES (1, 'abc', 'n')");
    EXPECT_EQ(db.query(R"(SELECT "ID" FROM "Work Table" WHERE "Asset ID" = 'ABC')"), rows({{"1"}}));
    db.run("CREATE UNIQUE INDEX [ByAsset] ON [Work Table] ([Asset ID]) WITH DISALLOW NULL");
    db.run("ALTER TABLE [Work Table] ADD COLUMN [Extra] LONG");
    // Translates the ALTER again only to read alterColumn, the name of the added column.
    const auto a = tr("ALTER TABLE [Work Table] ADD COLUMN [Extra] LONG");
    EXPECT_EQ(a.alterColumn, "Extra");
    db.run("DROP INDEX [ByAsset] ON [Work Table]");
    db.run("DROP TABLE [Work Table]");
}

TEST(JetSqlDialect, MoreErrors) {
    // Returns the error number a translation raises, or 0 when it translates.
    auto number = [](const std::string& jet) -> long {
        try {
            tr(jet);
        } catch (const fu::sys::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    // IIf with two arguments, unbalanced parentheses and a stray leading AND all fail with 3075.
    EXPECT_EQ(number("SELECT IIf([ID] = 1, 2) FROM Vehicles"), 3075);
    EXPECT_EQ(number("SELECT * FROM Vehicles WHERE ID = (1"), 3075);
    EXPECT_EQ(number("SELECT * FROM Vehicles WHERE ID = 1)"), 3075);
    EXPECT_EQ(number("SELECT * FROM Vehicles WHERE AND ID = 1"), 3075);
    // TOP n PERCENT and SELECT INTO are refused with 3251.
    EXPECT_EQ(number("SELECT TOP 10 PERCENT * FROM Vehicles"), 3251);
    EXPECT_EQ(number("SELECT * INTO [Copy] FROM Vehicles"), 3251);
    EXPECT_EQ(number("SELECT ID, FROM Vehicles"), 3141);
    EXPECT_EQ(number("SELECT * FROM Vehicles ORDER BY"), 3138);
    // Empty input and input of only blanks and a semicolon both fail with 3129.
    EXPECT_EQ(number(""), 3129);
    EXPECT_EQ(number("   ;  "), 3129);
    EXPECT_EQ(number("DELETE * [Vehicles]"), 3131);
    EXPECT_EQ(number("ALTER TABLE [Vehicles] RENAME TO X"), 3293);
    EXPECT_EQ(number("SELECT * FROM Vehicles WHERE ID = 1 @"), 3075);
    try {
        tr("SELECT Mid('abc') FROM Vehicles");
        ADD_FAILURE() << "no error";
    } catch (const fu::sys::RuntimeError& e) {
        // The description for a wrong argument count quotes the offending call.
        EXPECT_EQ(e.description(), "Wrong number of arguments used with function in query expression 'Mid('abc')'.");
    }
    // errors while the statement runs carry Jet's description
    SqlTestDb db;
    seed(db);
    std::string error;
    // These statements translate and fail only when run; the error text then carries Jet's
    // description.
    db.query(tr("SELECT Year([Asset ID]) FROM Vehicles").sql, {}, nullptr, &error);
    EXPECT_EQ(error, "Data type mismatch in criteria expression.");
    db.query(tr("SELECT DateAdd('z', 1, [Purchase Date]) FROM Vehicles WHERE ID = 1").sql, {}, nullptr, &error);
    EXPECT_EQ(error, "Invalid procedure call or argument.");
}

}  // namespace
