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

#include "ExpectedSchema.h"
#include "builder/DeliveredSchema.h"

namespace {

using namespace fu::release;
using namespace fu::release::expected;
using fu::db::ColumnDef;
using fu::db::IndexDef;
using fu::db::IndexField;
using fu::db::JetType;
using fu::db::TableDef;

// Whether a delivered column satisfies the expected type text.
bool typeMatches(const ColumnDef& column, const std::string& expected) {
    // declaredType renders the column's type as text, and declaredTypeMatches compares that text
    // with the expected type written in kExpected.
    return declaredTypeMatches(declaredType(column), expected);
}

// Each parameter is one entry of kExpected, so every expected table runs and fails as a test case
// of its own.
class ExpectedTableTest : public ::testing::TestWithParam<ExpectedTable> {};

TEST_P(ExpectedTableTest, DeliveredTableHasEveryColumnTypeAndIndexTheProgramUses) {
    const ExpectedTable& e = GetParam();
    // deliveredDatabase gives null for a file name the release does not build.
    const DatabaseDef* db = deliveredDatabase(e.file);
    ASSERT_NE(db, nullptr) << e.file;
    const TableDef* table = db->table(e.table);
    ASSERT_NE(table, nullptr) << e.file << " lacks table " << e.table;

    // columns holds '|'-separated entries. columnAndType splits each entry into a column name and
    // the type text expected for that column.
    for (const std::string& entry : split(e.columns, '|')) {
        auto [name, type] = columnAndType(entry);
        const ColumnDef* column = columnOf(*table, name);
        ASSERT_NE(column, nullptr) << e.table << " lacks column " << name;
        // Finding the column is not enough: its stored name must also equal the expected spelling
        // exactly.
        EXPECT_EQ(column->name, name) << "spelling of " << e.table << "." << name;
        EXPECT_TRUE(typeMatches(*column, type))
            << e.table << "." << name << " is " << declaredType(*column) << ", expected " << type;
    }
    for (const ExpectedIndex& expectedIndex : indexesOf(e)) {
        const IndexDef* index = indexOf(*table, expectedIndex.name);
        ASSERT_NE(index, nullptr) << e.table << " lacks index " << expectedIndex.name;
        const std::vector<std::string>& fields = expectedIndex.fields;
        // The field count is asserted first, so the loop below can index both lists by position.
        ASSERT_EQ(index->fields.size(), fields.size()) << e.table << " index " << expectedIndex.name;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(index->fields[i].name, fields[i]) << e.table << " index " << expectedIndex.name << " field " << i;
            // Every field of an expected index must be in ascending order.
            EXPECT_FALSE(index->fields[i].descending) << e.table << " index " << expectedIndex.name;
        }
        if (expectedIndex.unique) {
            // A primary index counts as unique for this check.
            EXPECT_TRUE(index->unique || index->primary) << e.table << " index " << expectedIndex.name;
        }
    }
}

// Names each case by its file and table and turns every character that is not a letter or digit
// into '_'. gtest accepts only such names. "KD.MDB" with "Maintenance Transactions" becomes
// "KD_MDB_Maintenance_Transactions".
INSTANTIATE_TEST_SUITE_P(Release, ExpectedTableTest, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<ExpectedTable>& info) {
                             std::string name = std::string(info.param.file) + "_" + info.param.table;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(DeliveredSchema, EachFileHoldsExactlyTheTablesTheProgramOpens) {
    const char* files[] = {"KD.MDB", "KD_USERS.MDB", "KD_LISTS.MDB", "KD_SANDS.MDB", "TBSYS.MDB"};
    // The count check plus the loop below mean that the delivered files are exactly these five.
    ASSERT_EQ(deliveredDatabases().size(), std::size(files));
    for (const char* file : files) {
        const DatabaseDef* db = deliveredDatabase(file);
        ASSERT_NE(db, nullptr) << file;
        std::set<std::string> expected;
        // A file's expected tables are all kExpected entries naming that file. The sets are
        // compared for equality, so an extra delivered table fails just as a missing one does.
        for (const ExpectedTable& e : kExpected)
            if (std::string(e.file) == file) expected.insert(e.table);
        std::set<std::string> delivered;
        for (const TableDef& t : db->tables) delivered.insert(t.name);
        EXPECT_EQ(delivered, expected) << file;
    }
    // Views are checked only in KD.MDB (next test), and TBSYS.MDB must have none.
    EXPECT_TRUE(deliveredDatabase("TBSYS.MDB")->views.empty());
    EXPECT_NE(deliveredDatabase("kd_users.mdb"), nullptr) << "file names match without regard to case";
    EXPECT_EQ(deliveredDatabase("KD2.MDB"), nullptr);
}

TEST(DeliveredSchema, ReportViewsYieldTheColumnsTheirReportsPrint) {
    const DatabaseDef* db = deliveredDatabase("KD.MDB");
    // Equal counts, together with each expected view being found, mean that every delivered view
    // is one of kExpectedViews.
    ASSERT_EQ(db->views.size(), std::size(kExpectedViews));
    for (const ExpectedView& e : kExpectedViews) {
        const ReportView* view = db->view(e.view);
        ASSERT_NE(view, nullptr) << e.view;
        // db->table must not find the view's name, so no name serves as both a view and a table.
        EXPECT_EQ(db->table(e.view), nullptr) << e.view << " is a view, not a table";
        for (const std::string& name : split(e.columns, '|'))
            EXPECT_NE(columnOf(*view, name), nullptr) << e.view << " lacks column " << name;
    }
}

// The bracketed names of a SELECT text: "[T].[F]" pairs and single "[X]" names.
struct SqlNames {
    // Each pair is a table and a column, taken from "[T].[F]".
    std::vector<std::pair<std::string, std::string>> qualified;
    std::vector<std::string> aliases;  // after AS
    std::vector<std::string> tables;   // after FROM or JOIN
};

// Scans left to right and remembers the last run of letters. A bracketed name followed directly by
// ".[" is a table and column pair. One just after AS is an alias. Any other lone bracketed name is
// recorded as a table, whatever word comes before it. For example, "SELECT [T].[F] AS [X] FROM
// [T]" gives qualified (T, F), alias X and table T.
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
            // Cleared after each name, so AS counts only for the bracketed name that follows it
            // directly.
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
    for (const ReportView& view : db->views) {
        SCOPED_TRACE(view.name);
        SqlNames names = namesOf(view.selectSql);
        // A view text that names no table would make the checks below vacuous.
        EXPECT_FALSE(names.tables.empty());
        for (const std::string& t : names.tables) EXPECT_NE(db->table(t), nullptr) << "unknown table " << t;
        for (const auto& [t, c] : names.qualified) {
            const TableDef* table = db->table(t);
            ASSERT_NE(table, nullptr) << "unknown table " << t;
            EXPECT_NE(columnOf(*table, c), nullptr) << "unknown column " << t << "." << c;
        }
        // Every declared column of the view is a selected column or an alias, in order.
        std::vector<std::string> selected;
        // The select list is everything before the first " FROM ". substr(7) drops the seven
        // characters of "SELECT " at its start.
        std::string selectList = view.selectSql.substr(0, view.selectSql.find(" FROM "));
        for (const std::string& item : split(selectList.substr(7), ',')) {
            // An item with " AS [" is named by its alias. Any other item is named by its last
            // bracketed name, so "[T].[F]" gives F. Adding 5 skips past " AS [".
            auto as = item.find(" AS [");
            std::string name = as != std::string::npos ? item.substr(as + 5) : item.substr(item.rfind('[') + 1);
            selected.push_back(name.substr(0, name.find(']')));
        }
        // The columns the view declares must match the selected names in number and, item by item,
        // in order.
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
                // Names are compared in lower case, so two columns that differ only in case count
                // as a repeat.
                std::string lower = c.name;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char ch) { return std::tolower(ch); });
                EXPECT_TRUE(names.insert(lower).second) << "column twice: " << c.name;
                // Text columns must have a size from 1 to 255. Every other type must leave size at
                // 0.
                if (c.type == JetType::Text) {
                    EXPECT_GE(c.size, 1) << c.name;
                    EXPECT_LE(c.size, 255) << c.name;
                } else {
                    EXPECT_EQ(c.size, 0) << c.name;
                }
                // An autoIncrement column must be a required Long. The check after the loop allows
                // at most one per table.
                if (c.autoIncrement) {
                    ++counters;
                    EXPECT_EQ(c.type, JetType::Long) << c.name;
                    EXPECT_TRUE(c.required);
                }
                if (c.type == JetType::Text || c.type == JetType::Memo) {
                    // Text and Memo columns must allow zero length, so an empty string can be
                    // stored.
                    EXPECT_TRUE(c.allowZeroLength) << c.name << " must accept the empty text";
                }
            }
            EXPECT_LE(counters, 1);
            const IndexDef* primary = nullptr;
            for (const IndexDef& ix : t.indexes) {
                EXPECT_FALSE(ix.fields.empty()) << ix.name;
                for (const IndexField& f : ix.fields)
                    EXPECT_NE(columnOf(t, f.name), nullptr) << ix.name << ": " << f.name;
                if (ix.primary) {
                    // A table may have only one primary index. It must be named "PrimaryKey" and
                    // be both unique and required.
                    EXPECT_EQ(primary, nullptr) << "two primary indexes";
                    primary = &ix;
                    EXPECT_TRUE(ix.unique && ix.required) << ix.name;
                    EXPECT_EQ(ix.name, "PrimaryKey");
                }
            }
            // Every row has a key of its own, so the engine can lock it.
            ASSERT_NE(primary, nullptr) << "no primary key";
            // Each field of the primary key must be required, or else an AutoNumber.
            for (const IndexField& f : primary->fields) {
                const ColumnDef* c = columnOf(t, f.name);
                EXPECT_TRUE(c->required || c->autoIncrement) << "key field " << f.name << " not required";
            }
        }
    }
}

// Each check pins one default or required flag in KD.MDB or KD_USERS.MDB.
TEST(DeliveredSchema, DefaultsAndRequiredFieldsTheProgramReliesOn) {
    const DatabaseDef* db = deliveredDatabase("KD.MDB");
    // A new asset is in service unless the user says otherwise.
    EXPECT_EQ(columnOf(*db->table("Vehicles"), "No_Longer_In_Service")->defaultValue, "False");
    // The legacy type index requires its fields, so a row written without the legacy
    // type still gets one.
    const TableDef* transactions = db->table("Maintenance Transactions");
    // The index on Type_ID must be required, and the column's default of "0" gives rows that omit
    // it a value.
    EXPECT_TRUE(indexOf(*transactions, "Type_ID_Key")->required);
    EXPECT_EQ(columnOf(*transactions, "Type_ID")->defaultValue, "0");
    // The access log's new rows are not terminated.
    EXPECT_EQ(columnOf(*deliveredDatabase("KD_USERS.MDB")->table("Access Log"), "Terminated")->defaultValue, "False");
}

}  // namespace
