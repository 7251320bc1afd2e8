// Every SQL text of the program, completed as the
// program completes it (the values it appends after "= ", "'" or "#"), translated and
// run on SQLite over the program's tables.
#include <gtest/gtest.h>

#include "SqlTestDb.h"
#include "platform/db/sql/JetSql.h"
#include "platform/system/RuntimeError.h"

namespace {

using fu::db::sql::StatementKind;
using fu::db::sql::translate;
using fu::test::sql::fakeColumns;
using fu::test::sql::Row;
using fu::test::sql::SqlTestDb;

struct ProgramText {
    // The text handed to translate(), with every value already written in, since the loop runs
    // each one with an empty parameter list.
    const char* jet;
    int rows;  // rows a SELECT returns over the seeded data; -1 = not a SELECT
};

// The texts, grouped by the part of the program that runs them.
const ProgramText kTexts[] = {
    // Shell: parameters, start-up upgrades, users, workstations, access log
    {"SELECT * FROM [Parameters] WHERE [ID] = 1", 1},
    {"SELECT * FROM [Parameters] WHERE ID = 1", 1},
    {"UPDATE [Maintenance Transactions] SET [Type_ID] = 0", -1},
    {"UPDATE [Maintenance Transactions] SET [Transaction Date] = #1/1/1901# WHERE [Transaction Date] IS NULL", -1},
    {"SELECT * FROM [Maintenance_Performed]", 2},
    {"SELECT * FROM [Maintenance Transactions] WHERE [Type_ID] > 0", 0},
    {"UPDATE [Parameters] SET Internal_Fuel_Available = TRUE WHERE [ID] = 1", -1},
    {"SELECT * FROM [Maintenance Transactions] ORDER BY [Internal Fuel Cost]", 2},
    {"UPDATE [Maintenance Transactions] SET [New Outside Oil Units] = [Outside Oil Units]", -1},
    {"UPDATE [Maintenance Transactions] SET [New Internal Oil Units] = [Oil]", -1},
    {"SELECT * FROM [Access Log] WHERE [ID] = -1", 0},
    {"SELECT * FROM [Access Log] WHERE [User ID] = 1", 2},
    {"SELECT * FROM [Application User List] WHERE [ID] = -1", 0},
    {"SELECT * FROM [Application User List] ORDER BY [User Name]", 3},
    {"SELECT * FROM [Application User List] WHERE [Allow Access] = TRUE AND [Administrator] = TRUE AND [ID] <> 1", 1},
    {"SELECT * FROM [Application User List] WHERE [ID] = 2", 1},
    {"DELETE * FROM [Activity Log] WHERE [User ID] = 2", -1},
    {"SELECT [Access Log].[ID], [Time In], [Time Out], [Workstation Name], [Terminated] FROM [Access Log] INNER JOIN "
     "[Application Workstation List] ON [Access Log].[Computer ID] = [Application Workstation List].[ID] WHERE [User "
     "ID] = 1",
     2},
    {"SELECT * FROM [Application User List] WHERE [Administrator] IS TRUE AND [User Name] <> 'O''Brien' AND "
     "[Allow Access] = TRUE",
     1},
    {"SELECT * FROM [Application Workstation List] WHERE [ID] = -1", 0},
    {"SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Application User List].ID = [Access Log].[User "
     "ID] "
     "WHERE [Access Log].[ID] = -1",
     0},
    {"SELECT * FROM [Application Workstation List] ORDER BY [Workstation Name]", 2},
    {"SELECT * FROM [Application Workstation List] WHERE [ID] = 1", 1},
    {"SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Access Log].[User ID] = [Application User "
     "List].[ID] "
     "WHERE [Computer ID] = 1 ORDER BY [Time In] DESC ",
     2},
    {"SELECT [ID], [User Name] FROM [Application User List] WHERE [ID] = -1", 0},
    {"SELECT [ID], [User Name] FROM [Application User List] ORDER BY [User Name]", 3},
    {"SELECT [ID], [Workstation Name] FROM [Application Workstation List] ORDER BY [Workstation Name]", 2},
    {"SELECT * FROM [Access Log] WHERE [ID] = 1", 1},
    {"INSERT INTO [Divisions] (ID) VALUES (7); ", -1},
    {"INSERT INTO Divisions (ID) VALUES (8); ", -1},
    {"SELECT * FROM Divisions WHERE ID = 7", 1},
    {"DELETE * FROM [Activity Log]", -1},
    {"DELETE * FROM [Access Log]", -1},
    {"DELETE * FROM [Select and Sort Queries]", -1},
    {"DELETE * FROM [Assets Annual Costs]", -1},
    // Asset register: assets, odometer, schedule
    {"SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
     "Divisions.[Division ID] WHERE Vehicles.[ID] = -1",
     0},
    {"SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
     "Divisions.[Division ID] WHERE No_Longer_In_Service = False ORDER BY Vehicles.[Asset ID]",
     2},
    {"SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
     "Divisions.[Division ID] ORDER BY Vehicles.[Asset ID]",
     3},
    {"SELECT * FROM [Vehicles] WHERE [ID] = 1", 1},
    {"SELECT ID, Description FROM [Fuel Types] WHERE ID = -1", 0},
    {"SELECT ID, Description FROM [Fuel Types] ORDER BY Description", 2},
    {"SELECT [Class ID], Description FROM [Inventory Classes] WHERE ID = -1", 0},
    {"SELECT [Class ID], Description FROM [Inventory Classes] ORDER BY Description", 1},
    {"SELECT [Division ID], Description FROM Divisions WHERE ID = -1", 0},
    {"SELECT [Division ID], Description FROM Divisions ORDER BY Description", 4},
    {"SELECT * FROM Vehicles WHERE ID = -1", 0},
    {"SELECT * FROM Vehicles WHERE ID = 2", 1},
    {"SELECT * FROM [Odometer Entries] WHERE ID = -1", 0},
    {"SELECT * FROM [Odometer Entries] WHERE [Asset ID] = 'truck-1'", 2},
    {"SELECT * FROM [Maintenance Schedule] LEFT JOIN [Maintenance Types] ON [Maintenance Schedule].[Type ID] = "
     "[Maintenance Types].ID WHERE [Maintenance Schedule].ID = -1",
     0},
    {"SELECT * FROM [Maintenance Schedule] LEFT JOIN [Maintenance Types] ON [Maintenance Schedule].[Type ID] = "
     "[Maintenance Types].[ID] WHERE [Asset ID] = 'TRUCK-1'",
     2},
    {"SELECT * FROM [Maintenance Transactions] WHERE [ID] = -1", 0},
    {"SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] = 'TRUCK-1'", 2},
    {"SELECT * FROM [Odometer Entries] WHERE [ID] = 1", 1},
    {"SELECT * FROM [Maintenance Schedule] WHERE [ID] = 10", 1},
    {"SELECT * FROM Maintenance_Performed WHERE Maintenance_Entry_ID = 1", 2},
    {"SELECT * FROM [Maintenance Transactions] WHERE ID = 1", 1},
    {"SELECT * FROM [Odometer Entries] INNER JOIN [Vehicles] ON [Odometer Entries].[Asset ID] = [Vehicles].[Asset ID] "
     "WHERE [Odometer Entries].ID = -1",
     0},
    {"SELECT * FROM [Vehicles] WHERE [ID] = -1", 0},
    {"SELECT * FROM [Odometer Entries] LEFT JOIN [Vehicles] ON [Odometer Entries].[Asset ID] = [Vehicles].[Asset ID] "
     "ORDER BY [Odometer Entries].[Asset ID], [Mileage]",
     3},
    {"SELECT TOP 1 * FROM [Vehicles]", 1},
    {"SELECT * FROM [Vehicles] ORDER BY [Description]", 3},
    {"SELECT * FROM [Maintenance Types] ORDER BY [Description]", 2},
    {"SELECT * FROM [Maintenance Schedule] WHERE ID = -1", 0},
    {"SELECT * FROM [Vehicles] ORDER BY [Asset ID]", 3},
    {"UPDATE [Assets Annual Costs]  SET [Asset ID] = 'TRUCK-9' WHERE [Asset ID] = 'TRUCK-1'", -1},
    {"UPDATE [Maintenance Schedule]  SET [Asset ID] = 'TRUCK-9' WHERE [Asset ID] = 'TRUCK-1'", -1},
    {"UPDATE [Maintenance Schedule]  SET [Asset ID] = 'TRUCK-1' WHERE [Asset ID] = 'TRUCK-9'", -1},
    // Ledger: transactions, prices, fiscal periods, posting
    {"SELECT * FROM [Vehicles] WHERE [Asset ID] = 'VAN-2'", 1},
    {"SELECT * FROM [Internal Fuel Pricing Log] WHERE [Fuel Type] = 1 AND [Effective Date] <= #1/15/2026# "
     "ORDER BY [Effective Date] DESC",
     2},
    {"SELECT * FROM [Internal Pricing Log] WHERE [Effective Date] >= #1/15/2026#", 1},
    {"SELECT * FROM [Fiscal Periods] WHERE #1/15/2026# >= [Start Date] AND #1/15/2026# <= [End Date]", 1},
    {"SELECT * FROM Maintenance_Performed LEFT JOIN [Maintenance Types] ON Maintenance_Performed.Maintenance_Type_ID = "
     "[Maintenance Types].ID WHERE Maintenance_Performed.Maintenance_Entry_ID = -1",
     0},
    {"SELECT * FROM Maintenance_Performed LEFT JOIN [Maintenance Types] ON Maintenance_Performed.Maintenance_Type_ID = "
     "[Maintenance Types].ID WHERE Maintenance_Performed.Maintenance_Entry_ID = 1",
     2},
    {"SELECT * FROM [Maintenance_Performed] WHERE [ID] = -1", 0},
    {"SELECT ID, Description FROM [Maintenance Types] ORDER BY [Description]", 2},
    {"SELECT * FROM [Maintenance Transactions] WHERE ID = -1", 0},
    {"SELECT * FROM [Maintenance Transactions] ORDER BY [Asset ID], [Transaction Date]", 2},
    {"SELECT TOP 1 [ID] FROM [Vehicles] ORDER BY ID", 1},
    {"SELECT TOP 1 * FROM [Vehicles] ORDER BY ID", 1},
    {"DELETE * FROM [Assets Period Costs]", -1},
    {"DELETE * FROM [Fuel Annual Costs]", -1},
    {"UPDATE [Maintenance Transactions] SET [When Posted] = Null WHERE [When Posted] IS NOT Null", -1},
    {"SELECT * FROM [Fiscal Periods] WHERE ID = -1", 0},
    {"SELECT * FROM [Fiscal Periods] ORDER BY [Start Date]", 2},
    {"SELECT * FROM [Fiscal Periods] WHERE [Fiscal Year] = 2026 AND [Period] = 1", 1},
    // Reference tables, price logs, lists
    {"SELECT * FROM Divisions WHERE ID = -1", 0},
    {"SELECT * FROM Divisions ORDER BY Description", 4},
    {"SELECT * FROM [Vehicles] WHERE [Division ID] = 'north'", 2},
    {"SELECT * FROM [Divisions] WHERE [ID] = 1", 1},
    {"SELECT * FROM Vehicles WHERE [Division ID] = 'SOUTH'", 1},
    {"SELECT * FROM [Inventory Classes] WHERE ID = -1", 0},
    {"SELECT * FROM [Inventory Classes] ORDER BY [Description]", 1},
    {"SELECT * FROM [Fuel Types] ORDER BY Description", 2},
    {"SELECT * FROM [Vehicles] WHERE [Class ID] = 'PICKUP'", 1},
    {"SELECT * FROM [Maintenance Schedule] WHERE [Type ID] = 1", 1},
    {"SELECT * FROM [Maintenance Transactions] WHERE [Type_ID] = 1", 0},
    {"SELECT * FROM [Vehicles] WHERE [Fuel Type] = 1", 1},
    {"SELECT * FROM [Fuel Types] WHERE ID = 1", 1},
    {"SELECT * FROM Vehicles WHERE [Class ID] = 'pickup'", 1},
    {"SELECT * FROM [Internal Pricing Log]", 1},
    {"SELECT * FROM [Internal Fuel Pricing Log] LEFT JOIN [Fuel Types] ON [Internal Fuel Pricing Log].[Fuel Type] = "
     "[Fuel Types].ID WHERE [Internal Fuel Pricing Log].ID = -1",
     0},
    {"SELECT * FROM [Internal Fuel Pricing Log] LEFT JOIN [Fuel Types] ON [Internal Fuel Pricing Log].[Fuel Type] = "
     "[Fuel Types].ID ORDER BY [Description], [Effective Date] DESC",
     3},
    {"SELECT * FROM [Internal Fuel Pricing Log] WHERE [ID] = 1", 1},
    {"SELECT * FROM [List Definitions] WHERE [Name] = '~~~~~~'", 0},
    {"SELECT * FROM [List Definitions] ORDER BY [Name]", 1},
    {"SELECT * FROM [Lists] WHERE [Value] = -1", 0},
    {"SELECT * FROM [Lists] WHERE [Table Name] = 'colors'", 2},
    {"SELECT * FROM [Lists] WHERE [Table Name] = 'Colors' AND [Position] = 2", 1},
    {"SELECT * FROM [Lists] WHERE [Table Name] = 'Colors' ORDER BY [Position] DESC", 2},
    {"SELECT * FROM [List Definitions] WHERE [Name] = 'COLORS'", 1},
    // Reporting: saved queries
    {"SELECT * FROM [Select and Sort Queries] WHERE [ID] = -1", 0},
    {"SELECT * FROM [Selection Criteria] WHERE [Query ID] = 7 ORDER BY [Line Number] DESC", 2},
    {"SELECT * FROM [Sort Criteria] WHERE [Query ID] = 7", 1},
    {"SELECT * FROM [Selection Criteria] WHERE [ID] = 1", 1},
    {"SELECT * FROM [Sort Criteria] WHERE [ID] = -1", 0},
    {"DELETE * FROM [Selection Criteria] WHERE [Query ID] =7", -1},
    {"DELETE * FROM [Sort Criteria] WHERE [Query ID] =7", -1},
    {"DELETE * FROM [Vehicles]", -1},
    {"ALTER TABLE [Maintenance Transactions] DROP COLUMN [Outside Oil Units]", -1},
    {"ALTER TABLE [Maintenance Transactions] DROP COLUMN [Oil]", -1},
};

// Writes fixed rows straight in SQLite's own syntax, with double-quoted names, so seeding never
// goes through translate(). The counts in kTexts are worked out from these rows. For example,
// Vehicles holds 3 rows and only OLD-3 is out of service, so the asset list filtered on False
// expects 2 and the unfiltered one expects 3.
void seed(SqlTestDb& db) {
    // A single row with ID 1. The [ID] = 1 lookups therefore return 1, and the later SET
    // Internal_Fuel_Available = TRUE has a row to change.
    db.exec(R"(INSERT INTO "Parameters" VALUES (1, 0, '2025-01-01 00:00:00', 0))");
    // Two rows here, plus the IDs 7 and 8 that the INSERT texts add earlier in kTexts. That is why
    // the Divisions lists further down expect 4.
    db.exec(R"(INSERT INTO "Divisions" VALUES (1, 'NORTH', 'North yard'), (2, 'SOUTH', 'South yard'))");
    // [Division ID] = 'north' expects 2 (TRUCK-1 and OLD-3) and [Class ID] = 'pickup' expects 1,
    // because text compares without case. [Fuel Type] = 1 matches TRUCK-1 only.
    db.exec(
        R"(INSERT INTO "Vehicles" ("ID", "Asset ID", "Description", "Division ID", "Class ID", "Fuel Type", "No_Longer_In_Service")
               VALUES (1, 'TRUCK-1', 'Dump truck', 'NORTH', 'PICKUP', 1, 0), (2, 'VAN-2', 'Panel van', 'SOUTH', NULL, 2, 0),
                      (3, 'OLD-3', 'Old sedan', 'NORTH', NULL, NULL, 1))");
    db.exec(R"(INSERT INTO "Inventory Classes" VALUES (1, 'PICKUP', 'Pickups'))");
    db.exec(R"(INSERT INTO "Fuel Types" VALUES (1, 'Diesel', NULL), (2, 'Gasoline', NULL))");
    db.exec(R"(INSERT INTO "Maintenance Types" VALUES (1, 'Oil change', NULL), (2, 'Tires', NULL))");
    // Both schedule lines belong to TRUCK-1, so the 'TRUCK-1' lookup expects 2. The TRUCK-9
    // renames further down move these lines away and back again.
    db.exec(R"(INSERT INTO "Maintenance Schedule" ("ID", "Asset ID", "Line Item", "Description", "Type ID")
               VALUES (10, 'TRUCK-1', 1, 'Quarterly', 1), (11, 'TRUCK-1', 2, 'Yearly', 2))");
    // Row 2 has no date, so the #1/1/1901# upgrade fills it, which the first check after the loop
    // confirms. Every Type_ID is 0, so the > 0 and = 1 lookups expect no rows.
    db.exec(
        R"(INSERT INTO "Maintenance Transactions" ("ID", "Asset ID", "Transaction Date", "Type_ID", "Internal Fuel Cost")
               VALUES (1, 'TRUCK-1', '2026-01-05 00:00:00', 0, 10.5), (2, 'TRUCK-1', NULL, 0, NULL))");
    // Both rows belong to entry 1, which is why the Maintenance_Entry_ID = 1 texts expect 2 rows.
    db.exec(R"(INSERT INTO "Maintenance_Performed" VALUES (1, 1, 1, 0), (2, 1, 2, 0))");
    // 'GONE' has no matching vehicle, yet the LEFT JOIN still lists it, so the odometer list
    // expects 3. 'truck-1' matches the other two rows without case.
    db.exec(
        R"(INSERT INTO "Odometer Entries" VALUES (1, 'TRUCK-1', 1000, NULL), (2, 'TRUCK-1', 500, NULL), (3, 'GONE', 7, NULL))");
    // #1/15/2026# falls between the bounds of period 1 only, so the period lookup expects 1.
    db.exec(R"(INSERT INTO "Fiscal Periods" VALUES (1, 2026, 1, '2026-01-01 00:00:00', '2026-01-31 00:00:00'),
                                                   (2, 2026, 2, '2026-02-01 00:00:00', '2026-02-28 00:00:00'))");
    // The single price is dated exactly 1/15. The >= #1/15/2026# text counting it shows that a
    // date literal equals a stored midnight value.
    db.exec(R"(INSERT INTO "Internal Pricing Log" VALUES (1, '2026-01-15 00:00:00', 40))");
    // All three prices are for fuel type 1. The <= #1/15/2026# filter keeps the 1/1 and 1/15 rows
    // and drops 1/16, which gives 2.
    db.exec(
        R"(INSERT INTO "Internal Fuel Pricing Log" VALUES (1, 1, '2026-01-01 00:00:00', 3.1, NULL), (2, 1, '2026-01-15 00:00:00', 3.2, NULL),
                                                              (3, 1, '2026-01-16 00:00:00', 3.3, NULL))");
    // Both flags are the same within each row. The TRUE AND TRUE AND [ID] <> 1 text therefore
    // finds only O'Brien, and the <> 'O''Brien' text finds only ann.
    db.exec(R"(INSERT INTO "Application User List" VALUES (1, 'ann', 1, 1), (2, 'O''Brien', 1, 1), (3, 'cy', 0, 0))");
    db.exec(R"(INSERT INTO "Application Workstation List" VALUES (1, 'DESK-1'), (2, 'LAPTOP'))");
    // Both log-ons are user 1 on computer 1. Their Time In values rise from row 1 to row 2, so
    // newest first yields 2, then 1.
    db.exec(
        R"(INSERT INTO "Access Log" VALUES (1, 1, 1, '2026-01-02 08:00:00', NULL, 0), (2, 1, 1, '2026-01-03 08:00:00', NULL, 0))");
    // The filtered delete removes the row with 2, and the unfiltered one clears the rest, leaving
    // the count of 0 checked after the loop.
    db.exec(R"(INSERT INTO "Activity Log" VALUES (1), (2))");
    db.exec(R"(INSERT INTO "List Definitions" VALUES (1, 'Colors'))");
    // The table names differ only in case, and the 'colors' lookup expects both rows.
    db.exec(R"(INSERT INTO "Lists" VALUES ('Colors', 1, 'Red'), ('COLORS', 2, 'Blue'))");
    // Two criteria for query 7, matching the 2 expected from the [Query ID] = 7 lookup.
    db.exec(R"(INSERT INTO "Selection Criteria" VALUES (1, 7, 10), (2, 7, 20))");
    db.exec(R"(INSERT INTO "Sort Criteria" VALUES (1, 7, 10))");
}

// Runs every text in order against one seeded database, so each text sees the writes of the texts
// before it. DELETE * FROM [Vehicles] comes after all Vehicles SELECTs, and the column drops come
// last, after the UPDATEs that read those columns.
TEST(JetSqlProgramTexts, EveryTextTranslatesAndRuns) {
    SqlTestDb db;
    seed(db);
    for (const auto& t : kTexts) {
        SCOPED_TRACE(t.jet);
        // On a translate() error the test records its number and description, then moves to the
        // next text, so one failing text does not hide the others.
        fu::db::sql::Translation tr;
        try {
            tr = translate(t.jet, fakeColumns());
        } catch (const fu::sys::RuntimeError& e) {
            ADD_FAILURE() << e.number() << " " << e.description();
            continue;
        }
        // names receives the column names SQLite reports. It is compared below with the Jet-style
        // names translate() predicts, such as "Vehicles.Description".
        std::vector<std::string> names;
        const auto rows = db.query(tr.sql, {}, &names);
        // A row count of 0 or more marks a SELECT. It is checked for kind, row count and result
        // names.
        if (t.rows >= 0) {
            EXPECT_EQ(tr.kind, StatementKind::Select);
            EXPECT_EQ(static_cast<int>(rows.size()), t.rows) << tr.sql;
            EXPECT_EQ(names, tr.resultNames) << tr.sql;
        } else {
            // A write must not be classed as a SELECT, and it must name the table it targets.
            EXPECT_NE(tr.kind, StatementKind::Select);
            EXPECT_FALSE(tr.table.empty());
        }
    }
    // what the writes did
    EXPECT_EQ(db.scalar(R"(SELECT "Transaction Date" FROM "Maintenance Transactions" WHERE "ID" = 2)"),
              "1901-01-01 00:00:00");
    // TRUE is stored as 1, so the flag reads back as "1".
    EXPECT_EQ(db.scalar(R"(SELECT "Internal_Fuel_Available" FROM "Parameters")"), "1");
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Activity Log")"), "0");
    // The unfiltered DELETE cleared Vehicles.
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Vehicles")"), "0");
    // Counts the columns named Oil that SQLite's table info still lists. A count of 0 shows the
    // DROP COLUMN really removed it.
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM pragma_table_info('Maintenance Transactions') WHERE name = 'Oil')"),
              "0");
}

// The order the program relies on, checked row by row.
TEST(JetSqlProgramTexts, OrderedLists) {
    SqlTestDb db;
    seed(db);
    // Runs one dialect text through db.run and collects column col of every row, in the order
    // returned. r.at throws if col is past the row's end.
    auto firstColumn = [&](const char* jet, std::size_t col) {
        std::vector<std::string> out;
        // Values come back as strings: the prices read "3.2", "3.1", and the odometer readings
        // sort as numbers (7, 500, 1000). 'GONE' sorts before 'TRUCK-1', which is why its reading
        // of 7 leads. In the fuel price list all three rows share Diesel, so only the date order
        // matters, giving IDs 3, 2, 1. The users list puts O'Brien last only because case is
        // ignored: by byte value 'O' would come before 'a'.
        for (const auto& r : db.run(jet)) out.push_back(r.at(col));
        return out;
    };
    // newest fuel price on or before the date first
    EXPECT_EQ(firstColumn("SELECT * FROM [Internal Fuel Pricing Log] WHERE [Fuel Type] = 1 AND [Effective Date] <= "
                          "#1/15/2026# ORDER BY [Effective Date] DESC",
                          3),
              (std::vector<std::string>{"3.2", "3.1"}));
    // the odometer list: by Asset ID, then rising mileage; a reading without asset still shows
    EXPECT_EQ(firstColumn("SELECT * FROM [Odometer Entries] LEFT JOIN [Vehicles] ON [Odometer Entries].[Asset ID] = "
                          "[Vehicles].[Asset ID] ORDER BY [Odometer Entries].[Asset ID], [Mileage]",
                          2),
              (std::vector<std::string>{"7", "500", "1000"}));
    // the fuel price list: fuel type's description, then newest first
    EXPECT_EQ(
        firstColumn("SELECT * FROM [Internal Fuel Pricing Log] LEFT JOIN [Fuel Types] ON [Internal Fuel Pricing Log]."
                    "[Fuel Type] = [Fuel Types].ID ORDER BY [Description], [Effective Date] DESC",
                    0),
        (std::vector<std::string>{"3", "2", "1"}));
    // Names held by both joined tables (ID, Notes) get their table's name in front, while names
    // found in only one table stay bare.
    EXPECT_EQ(
        translate("SELECT * FROM [Internal Fuel Pricing Log] LEFT JOIN [Fuel Types] ON [Internal Fuel Pricing Log]."
                  "[Fuel Type] = [Fuel Types].ID",
                  fakeColumns())
            .resultNames,
        (std::vector<std::string>{"Internal Fuel Pricing Log.ID", "Fuel Type", "Effective Date", "Fuel Price",
                                  "Internal Fuel Pricing Log.Notes", "Fuel Types.ID", "Description",
                                  "Fuel Types.Notes"}));
    // users by name without regard to case
    EXPECT_EQ(firstColumn("SELECT [ID], [User Name] FROM [Application User List] ORDER BY [User Name]", 1),
              (std::vector<std::string>{"ann", "cy", "O'Brien"}));
    // log-ons of a workstation, newest first
    EXPECT_EQ(firstColumn("SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Access Log].[User ID] = "
                          "[Application User List].[ID] WHERE [Computer ID] = 1 ORDER BY [Time In] DESC ",
                          0),
              (std::vector<std::string>{"2", "1"}));
}

}  // namespace
