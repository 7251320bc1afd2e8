// The schema the program expects to find in the databases it opens, table by table,
// checked against the schema the release builds. A missing table, column, type or
// named index fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "builder/DeliveredSchema.h"

namespace {

using namespace fu::release;

std::string trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) {
        part = trim(part);
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// One table as the program uses it. Columns: "Name TYPE" separated by "|"; a text
// type is "TEXT" (any width), "TEXT(n)" (exactly n) or "TEXT(>=n)". Indexes: "Name:
// field, field" separated by ";", the name followed by "(unique)" where the program
// relies on one row per key.
struct ExpectedTable {
    const char* file;
    const char* table;
    const char* columns;
    const char* indexes;
};

const ExpectedTable kExpected[] = {
    // main database
    {"KD.MDB", "Parameters",
     "ID LONG | Licensee TEXT | Contact TEXT | Contact Phone TEXT | Address Line 1 TEXT | Address Line 2 TEXT | "
     "Address Line 3 TEXT | Major Version Number INTEGER16 | Minor Version Number INTEGER16 | "
     "Revision Number INTEGER16 | Data Initialized BOOLEAN | Internal_Fuel_Available BOOLEAN | "
     "Deleted Inventory ID LONG | Transaction Close Out Date DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Vehicles",
     "ID COUNTER | Asset ID TEXT(12) | Description TEXT(30) | VIN/Serial Number TEXT(30) | Division ID TEXT | "
     "Location ID TEXT(4) | Class ID TEXT | Entry Date DATETIME | Purchase Date DATETIME | Purchase Price CURRENCY | "
     "Replacement Date DATETIME | Fuel Type LONG | Meter Type TEXT(1) | Model Year TEXT | "
     "Life Maintenance Cost CURRENCY | Life Operational Cost CURRENCY | Life Fuel Cost CURRENCY | "
     "Life Usage Cost CURRENCY | Notes MEMO | Type TEXT(4) | Secondary Asset ID TEXT | Created By TEXT | "
     "Date Created DATETIME | Updated By TEXT | Last Updated DATETIME | Photograph LONGBINARY | "
     "No_Longer_In_Service BOOLEAN",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Odometer Entries",
     "ID COUNTER | Asset ID TEXT(12) | Date DATETIME | Mileage SINGLE | Notes TEXT | Created By TEXT | "
     "Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Maintenance Schedule",
     "ID COUNTER | Asset ID TEXT(12) | Line Item INTEGER16 | Description TEXT(30) | Type ID LONG | "
     "Monthly Frequently INTEGER16 | Usage Frequency LONG | Estimated Cost CURRENCY | Notes MEMO | Created By TEXT | "
     "Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Maintenance Transactions",
     "ID COUNTER | Asset ID TEXT(12) | Transaction Date DATETIME | Work Order Number TEXT(6) | Mileage SINGLE | "
     "Time SINGLE | Internal Fuel Units SINGLE | Internal Fuel Cost CURRENCY | Outside Cost CURRENCY | "
     "Outside Fuel Units SINGLE | Outside Fuel Cost CURRENCY | Outside Oil Cost CURRENCY | Oil Cost CURRENCY | "
     "Internal Time Cost CURRENCY | Notes MEMO | Period INTEGER16 | Year INTEGER16 | When Posted DATETIME | "
     "Parts Cost CURRENCY | Total Internal Cost CURRENCY | Total Outside Cost CURRENCY | Created By TEXT | "
     "Date Created DATETIME | Updated By TEXT | Last Updated DATETIME | Type_ID LONG | Outside Oil Units SINGLE | "
     "Oil SINGLE",
     "PrimaryKey (unique): ID; Type_ID_Key (unique): Type_ID, Transaction Date, ID"},
    {"KD.MDB", "Maintenance_Performed",
     "ID COUNTER | Maintenance_Entry_ID LONG | Maintenance_Type_ID LONG | Cost CURRENCY | Date_Created DATETIME | "
     "Created_By TEXT(20) | Last_Updated DATETIME | Updated_By TEXT(20)",
     "PrimaryKey (unique): ID; By_Maintenance_Type_ID (unique): Maintenance_Type_ID, ID; "
     "By_Maintenance_ID (unique): Maintenance_Entry_ID, ID"},
    {"KD.MDB", "Assets Period Costs",
     "Asset ID TEXT(12) | Fiscal Year INTEGER16 | Period INTEGER16 | Internal Fuel Units SINGLE | "
     "Internal Fuel Cost CURRENCY | Oil Units SINGLE | Oil Cost CURRENCY | Internal Time SINGLE | "
     "Internal Time Cost CURRENCY | Outside Fuel Units SINGLE | Outside Fuel Cost CURRENCY | "
     "Outside Parts Cost CURRENCY | Internal Parts Cost CURRENCY | Total Internal Cost CURRENCY | "
     "Total Outside Cost CURRENCY",
     "Assets by Period (unique): Asset ID, Fiscal Year, Period"},
    {"KD.MDB", "Assets Annual Costs",
     "Asset ID TEXT(12) | Fiscal Year INTEGER16 | Internal Fuel Units SINGLE | Internal Fuel Cost CURRENCY | "
     "Oil Units SINGLE | Oil Cost CURRENCY | Internal Time SINGLE | Internal Time Cost CURRENCY | "
     "Outside Fuel Units SINGLE | Outside Fuel Cost CURRENCY | Outside Parts Cost CURRENCY | "
     "Internal Parts Cost CURRENCY | Total Internal Cost CURRENCY | Total Outside Cost CURRENCY",
     "Assets by Year (unique): Asset ID, Fiscal Year"},
    {"KD.MDB", "Assets Lifetime Costs",
     "Asset ID TEXT(12) | Internal Fuel Units SINGLE | Internal Fuel Cost CURRENCY | Oil Units SINGLE | "
     "Oil Cost CURRENCY | Internal Time SINGLE | Internal Time Cost CURRENCY | Outside Fuel Units SINGLE | "
     "Outside Fuel Cost CURRENCY | Outside Parts Cost CURRENCY | Internal Parts Cost CURRENCY | "
     "Total Internal Cost CURRENCY | Total Outside Cost CURRENCY",
     "By Asset ID (unique): Asset ID"},
    {"KD.MDB", "Fuel Period Costs",
     "Fuel Type ID LONG | Fiscal Year INTEGER16 | Period INTEGER16 | Internal Units SINGLE | Internal Cost CURRENCY | "
     "Outside Units SINGLE | Outside Cost CURRENCY",
     "Fuel By Period (unique): Fuel Type ID, Fiscal Year, Period"},
    {"KD.MDB", "Fuel Annual Costs",
     "Fuel Type ID LONG | Fiscal Year INTEGER16 | Internal Units SINGLE | Internal Cost CURRENCY | "
     "Outside Units SINGLE | Outside Cost CURRENCY",
     "Fuel By Year (unique): Fuel Type ID, Fiscal Year"},
    {"KD.MDB", "Fiscal Periods",
     "ID COUNTER | Fiscal Year INTEGER16 | Period INTEGER16 | Start Date DATETIME | End Date DATETIME | "
     "Created By TEXT | Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Divisions",
     "ID COUNTER | Division ID TEXT(4) | Description TEXT(30) | Notes TEXT | Created By TEXT | Date Created DATETIME | "
     "Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Inventory Classes",
     "ID COUNTER | Class ID TEXT(4) | Description TEXT(30) | Notes TEXT | Created By TEXT | Date Created DATETIME | "
     "Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Maintenance Types",
     "ID COUNTER | Description TEXT(>=40) | Notes TEXT | Created By TEXT | Date Created DATETIME | Updated By TEXT | "
     "Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Fuel Types",
     "ID COUNTER | Description TEXT(>=40) | Notes TEXT | Created By TEXT | Date Created DATETIME | Updated By TEXT | "
     "Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Internal Pricing Log",
     "ID COUNTER | Effective Date DATETIME | Hourly Rate CURRENCY | Oil Price CURRENCY | Notes MEMO | "
     "Created By TEXT | Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Internal Fuel Pricing Log",
     "ID COUNTER | Fuel Type LONG | Effective Date DATETIME | Fuel Price CURRENCY | Notes MEMO | Created By TEXT | "
     "Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Odometer Entry Work Table", "User Name TEXT(>=20) | Asset ID TEXT(12) | Mileage SINGLE | Date DATETIME",
     ""},
    {"KD.MDB", "Performed Maintenance Work Table",
     "ID COUNTER | Asset ID TEXT(12) | Created By TEXT | Date Created DATETIME | Updated By TEXT | "
     "Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD.MDB", "Performed Scheduled Maintenance",
     "ID COUNTER | Asset ID TEXT(12) | Created By TEXT | Date Created DATETIME | Updated By TEXT | "
     "Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    // users database
    {"KD_USERS.MDB", "Application User List",
     "ID COUNTER | User Name TEXT(>=20) | Password TEXT(>=128) | Allow Access BOOLEAN | Administrator BOOLEAN | "
     "Created By TEXT | Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD_USERS.MDB", "Activity Log", "User ID LONG", ""},
    {"KD_USERS.MDB", "Access Log",
     "ID COUNTER | User ID LONG | Computer ID LONG | Time In DATETIME | Time Out DATETIME | Terminated BOOLEAN | "
     "Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD_USERS.MDB", "Application Workstation List",
     "ID COUNTER | Workstation Name TEXT(>=20) | Notes MEMO | Allow Access BOOLEAN | Active BOOLEAN | "
     "Created By TEXT | Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    // lists database
    {"KD_LISTS.MDB", "List Definitions",
     "Name TEXT | Description TEXT | Type INTEGER16 | User Modifiable BOOLEAN | Date Created DATETIME | "
     "Created By TEXT | Last Updated DATETIME | Updated By TEXT",
     "PrimaryKey (unique): Name"},
    {"KD_LISTS.MDB", "Lists",
     "Table Name TEXT | Position INTEGER16 | Value LONG | Description TEXT(50) | Abbreviation TEXT(50)", ""},
    // queries database
    {"KD_SANDS.MDB", "Select and Sort Queries",
     "ID COUNTER | Primary Table TEXT | Description TEXT(>=50) | Permanent BOOLEAN | Created By TEXT | "
     "Date Created DATETIME | Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD_SANDS.MDB", "Selection Criteria",
     "ID COUNTER | Query ID LONG | Line Number LONG | Open Parentheses TEXT | Table Name TEXT | Field Name TEXT | "
     "Field Function TEXT | Comparison Operator TEXT | Value TEXT | Get Value at Runtime BOOLEAN | "
     "Runtime Value Prompt TEXT | Close Parentheses TEXT | Connector TEXT | Created By TEXT | Date Created DATETIME | "
     "Updated By TEXT | Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
    {"KD_SANDS.MDB", "Sort Criteria",
     "ID COUNTER | Query ID LONG | Line Number LONG | Table Name TEXT | Field Name TEXT | "
     "Ascending or Descending TEXT | Created By TEXT | Date Created DATETIME | Updated By TEXT | "
     "Last Updated DATETIME",
     "PrimaryKey (unique): ID"},
};

void PrintTo(const ExpectedTable& e, std::ostream* os) { *os << e.file << " " << e.table; }

// The report sources that are not tables, with the columns their reports print.
struct ExpectedView {
    const char* view;
    const char* columns;
};
const ExpectedView kExpectedViews[] = {
    {"Asset Classes", "Class ID | Description | Notes"},
    {"Asset Maintenance Schedule",
     "Asset ID | Asset Description | Line Item | Description | Maintenance Type | Monthly Frequently | "
     "Usage Frequency | Estimated Cost"},
};

// "Asset ID TEXT(12)" -> ("Asset ID", "TEXT(12)")
std::pair<std::string, std::string> columnAndType(const std::string& entry) {
    auto blank = entry.rfind(' ');
    return {entry.substr(0, blank), entry.substr(blank + 1)};
}

// Whether a delivered column satisfies the expected type text.
bool typeMatches(const ColumnDef& column, const std::string& expected) {
    if (expected == "TEXT") return column.type == JetType::Text;
    if (expected.rfind("TEXT(>=", 0) == 0)
        return column.type == JetType::Text && column.width >= std::stoi(expected.substr(7));
    return column.declaredType() == expected;
}

class ExpectedTableTest : public ::testing::TestWithParam<ExpectedTable> {};

TEST_P(ExpectedTableTest, DeliveredTableHasEveryColumnTypeAndIndexTheProgramUses) {
    const ExpectedTable& e = GetParam();
    const DatabaseDef* db = deliveredDatabase(e.file);
    ASSERT_NE(db, nullptr) << e.file;
    const TableDef* table = db->table(e.table);
    ASSERT_NE(table, nullptr) << e.file << " lacks table " << e.table;

    for (const std::string& entry : split(e.columns, '|')) {
        auto [name, type] = columnAndType(entry);
        const ColumnDef* column = table->column(name);
        ASSERT_NE(column, nullptr) << e.table << " lacks column " << name;
        EXPECT_EQ(column->name, name) << "spelling of " << e.table << "." << name;
        EXPECT_TRUE(typeMatches(*column, type))
            << e.table << "." << name << " is " << column->declaredType() << ", expected " << type;
    }
    for (const std::string& entry : split(e.indexes, ';')) {
        auto colon = entry.find(':');
        std::string head = trim(entry.substr(0, colon));
        bool unique = false;
        if (auto paren = head.find(" (unique)"); paren != std::string::npos) {
            unique = true;
            head = head.substr(0, paren);
        }
        const IndexDef* index = table->index(head);
        ASSERT_NE(index, nullptr) << e.table << " lacks index " << head;
        std::vector<std::string> fields = split(entry.substr(colon + 1), ',');
        ASSERT_EQ(index->fields.size(), fields.size()) << e.table << " index " << head;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(index->fields[i].name, fields[i]) << e.table << " index " << head << " field " << i;
            EXPECT_FALSE(index->fields[i].descending) << e.table << " index " << head;
        }
        if (unique) {
            EXPECT_TRUE(index->unique || index->primary) << e.table << " index " << head;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Release, ExpectedTableTest, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<ExpectedTable>& info) {
                             std::string name = std::string(info.param.file) + "_" + info.param.table;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(DeliveredSchema, EachFileHoldsExactlyTheTablesTheProgramOpens) {
    const char* files[] = {"KD.MDB", "KD_USERS.MDB", "KD_LISTS.MDB", "KD_SANDS.MDB", "TBSYS.MDB"};
    ASSERT_EQ(deliveredDatabases().size(), std::size(files));
    for (const char* file : files) {
        const DatabaseDef* db = deliveredDatabase(file);
        ASSERT_NE(db, nullptr) << file;
        std::set<std::string> expected;
        for (const ExpectedTable& e : kExpected)
            if (std::string(e.file) == file) expected.insert(e.table);
        std::set<std::string> delivered;
        for (const TableDef& t : db->tables) delivered.insert(t.name);
        EXPECT_EQ(delivered, expected) << file;
    }
    EXPECT_TRUE(deliveredDatabase("TBSYS.MDB")->views.empty());
    EXPECT_NE(deliveredDatabase("kd_users.mdb"), nullptr) << "file names match without regard to case";
    EXPECT_EQ(deliveredDatabase("KD2.MDB"), nullptr);
}

TEST(DeliveredSchema, ReportViewsYieldTheColumnsTheirReportsPrint) {
    const DatabaseDef* db = deliveredDatabase("KD.MDB");
    ASSERT_EQ(db->views.size(), std::size(kExpectedViews));
    for (const ExpectedView& e : kExpectedViews) {
        const ViewDef* view = db->view(e.view);
        ASSERT_NE(view, nullptr) << e.view;
        EXPECT_EQ(db->table(e.view), nullptr) << e.view << " is a view, not a table";
        for (const std::string& name : split(e.columns, '|'))
            EXPECT_NE(view->column(name), nullptr) << e.view << " lacks column " << name;
    }
}

// The bracketed names of a SELECT text: "[T].[F]" pairs and single "[X]" names.
struct SqlNames {
    std::vector<std::pair<std::string, std::string>> qualified;
    std::vector<std::string> aliases;  // after AS
    std::vector<std::string> tables;   // after FROM or JOIN
};

SqlNames namesOf(const std::string& sql) {
    SqlNames out;
    std::string previousWord;
    for (std::size_t i = 0; i < sql.size();) {
        if (sql[i] == '[') {
            auto close = sql.find(']', i);
            std::string first = sql.substr(i + 1, close - i - 1);
            i = close + 1;
            if (i + 1 < sql.size() && sql[i] == '.' && sql[i + 1] == '[') {
                auto close2 = sql.find(']', i + 2);
                out.qualified.emplace_back(first, sql.substr(i + 2, close2 - i - 2));
                i = close2 + 1;
            } else if (previousWord == "AS") {
                out.aliases.push_back(first);
            } else {
                out.tables.push_back(first);
            }
            previousWord.clear();
        } else if (std::isalpha(static_cast<unsigned char>(sql[i]))) {
            std::size_t start = i;
            while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) ++i;
            previousWord = sql.substr(start, i - start);
        } else {
            ++i;
        }
    }
    return out;
}

TEST(DeliveredSchema, ViewTextsNameOnlyTablesAndColumnsOfTheirDatabase) {
    const DatabaseDef* db = deliveredDatabase("KD.MDB");
    for (const ViewDef& view : db->views) {
        SCOPED_TRACE(view.name);
        SqlNames names = namesOf(view.selectSql);
        EXPECT_FALSE(names.tables.empty());
        for (const std::string& t : names.tables) EXPECT_NE(db->table(t), nullptr) << "unknown table " << t;
        for (const auto& [t, c] : names.qualified) {
            const TableDef* table = db->table(t);
            ASSERT_NE(table, nullptr) << "unknown table " << t;
            EXPECT_NE(table->column(c), nullptr) << "unknown column " << t << "." << c;
        }
        // Every declared column of the view is a selected column or an alias, in order.
        std::vector<std::string> selected;
        std::string selectList = view.selectSql.substr(0, view.selectSql.find(" FROM "));
        for (const std::string& item : split(selectList.substr(7), ',')) {
            auto as = item.find(" AS [");
            std::string name = as != std::string::npos ? item.substr(as + 5) : item.substr(item.rfind('[') + 1);
            selected.push_back(name.substr(0, name.find(']')));
        }
        ASSERT_EQ(selected.size(), view.columns.size());
        for (std::size_t i = 0; i < selected.size(); ++i) EXPECT_EQ(selected[i], view.columns[i].name);
    }
}

TEST(DeliveredSchema, EveryTableIsWellFormed) {
    for (const DatabaseDef& db : deliveredDatabases()) {
        for (const TableDef& t : db.tables) {
            SCOPED_TRACE(db.fileName + " " + t.name);
            std::set<std::string> names;
            int counters = 0;
            for (const ColumnDef& c : t.columns) {
                std::string lower = c.name;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char ch) { return std::tolower(ch); });
                EXPECT_TRUE(names.insert(lower).second) << "column twice: " << c.name;
                if (c.type == JetType::Text) {
                    EXPECT_GE(c.width, 1) << c.name;
                    EXPECT_LE(c.width, 255) << c.name;
                } else {
                    EXPECT_EQ(c.width, 0) << c.name;
                }
                if (c.type == JetType::Counter) {
                    ++counters;
                    EXPECT_TRUE(c.required);
                }
                if (isTextType(c.type)) {
                    EXPECT_TRUE(c.allowZeroLength) << c.name << " must accept the empty text";
                }
            }
            EXPECT_LE(counters, 1);
            const IndexDef* primary = nullptr;
            for (const IndexDef& ix : t.indexes) {
                EXPECT_FALSE(ix.fields.empty()) << ix.name;
                for (const IndexField& f : ix.fields) EXPECT_NE(t.column(f.name), nullptr) << ix.name << ": " << f.name;
                if (ix.primary) {
                    EXPECT_EQ(primary, nullptr) << "two primary indexes";
                    primary = &ix;
                    EXPECT_TRUE(ix.unique && ix.required) << ix.name;
                    EXPECT_EQ(ix.name, "PrimaryKey");
                }
            }
            // Every row has a key of its own, so the engine can lock it.
            ASSERT_NE(primary, nullptr) << "no primary key";
            for (const IndexField& f : primary->fields) {
                const ColumnDef* c = t.column(f.name);
                EXPECT_TRUE(c->required || c->type == JetType::Counter) << "key field " << f.name << " not required";
            }
        }
    }
}

TEST(DeliveredSchema, DefaultsAndRequiredFieldsTheProgramReliesOn) {
    const DatabaseDef* db = deliveredDatabase("KD.MDB");
    // A new asset is in service unless the user says otherwise.
    EXPECT_EQ(db->table("Vehicles")->column("No_Longer_In_Service")->defaultValue, std::optional<std::string>("False"));
    // The legacy type index requires its fields, so a row written without the legacy
    // type still gets one.
    const TableDef* transactions = db->table("Maintenance Transactions");
    EXPECT_TRUE(transactions->index("Type_ID_Key")->required);
    EXPECT_EQ(transactions->column("Type_ID")->defaultValue, std::optional<std::string>("0"));
    // The access log's new rows are not terminated.
    EXPECT_EQ(deliveredDatabase("KD_USERS.MDB")->table("Access Log")->column("Terminated")->defaultValue,
              std::optional<std::string>("False"));
    // No relation is declared anywhere: deleting an asset, a transaction or a type
    // never cascades into other rows.
    for (const DatabaseDef& d : deliveredDatabases()) EXPECT_TRUE(d.relations.empty()) << d.fileName;
}

TEST(DeliveredSchema, JetTypeNamesAreTheEnginesDeclaredTypes) {
    struct Case {
        JetType type;
        int width;
        const char* name;
    } cases[] = {
        {JetType::Counter, 0, "COUNTER"},   {JetType::Text, 12, "TEXT(12)"},    {JetType::Memo, 0, "MEMO"},
        {JetType::Boolean, 0, "BOOLEAN"},   {JetType::Byte, 0, "BYTE"},         {JetType::Integer16, 0, "INTEGER16"},
        {JetType::Long, 0, "LONG"},         {JetType::Single, 0, "SINGLE"},     {JetType::Double, 0, "DOUBLE"},
        {JetType::Currency, 0, "CURRENCY"}, {JetType::DateTime, 0, "DATETIME"}, {JetType::LongBinary, 0, "LONGBINARY"}};
    for (const Case& c : cases) EXPECT_EQ(jetTypeName(c.type, c.width), c.name);
}

}  // namespace
