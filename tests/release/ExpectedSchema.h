/*
 * Holds the program's expected database layout as a constexpr table of string records, plus
 * helpers that parse those strings and compare them with what the platform's Schema types report.
 * Each ExpectedTable packs its columns as "|"-separated "Name TYPE" entries and its indexes as
 * ";"-separated "Name (unique): field, field" entries. split and trim cut these texts up,
 * columnAndType separates a column name from its type at the last blank, and indexesOf turns the
 * index text into ExpectedIndex records. declaredType renders a fu::db::ColumnDef in the same type
 * vocabulary, and declaredTypeMatches decides whether that rendering satisfies an expected type,
 * so a check compares the two as strings. kExpectedViews lists report sources that are not tables,
 * by column name only, with no types or indexes.
 */
#pragma once

// The schema the program expects to find in the databases it opens, table by table:
// the tables, columns, declared types and named indexes its windows, reports and
// start-up checks rely on.

#include <cctype>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Schema.h"

namespace fu::release::expected {

// Strips leading and trailing whitespace by erasing one character at a time from each end. The
// unsigned char cast keeps std::isspace defined for bytes above 127, and an all-blank string comes
// back empty.
inline std::string trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// Cuts text at every sep and trims each piece, so "ID LONG | Notes MEMO" gives "ID LONG" and
// "Notes MEMO". getline also yields the last piece when no separator follows it.
inline std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) {
        part = trim(part);
        // Empty pieces are dropped, so an empty text, doubled separators or a trailing separator
        // add nothing; a table whose indexes text is "" therefore yields no indexes.
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// One table as the program uses it. Columns: "Name TYPE" separated by "|"; a text
// type is "TEXT" (any width), "TEXT(n)" (exactly n) or "TEXT(>=n)". Indexes: "Name:
// field, field" separated by ";", the name followed by "(unique)" where the program
// relies on one row per key.
struct ExpectedTable {
    // Database file name; several tables share one file, and the entries below are grouped by
    // file.
    const char* file;
    const char* table;
    // Column entries in table order. A column name may itself contain blanks, as in "Contact Phone
    // TEXT", which is why the type is taken from after the last blank.
    const char* columns;
    // Empty where the program relies on no named index, as for the odometer work table, the
    // activity log and the lists table.
    const char* indexes;
};

// Adjacent string literals join at compile time, so an entry wrapped over lines reads as one text.
// For example, the Maintenance Transactions index text ending in "Transaction " "Date" becomes the
// single field "Transaction Date".
inline constexpr ExpectedTable kExpected[] = {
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
     "PrimaryKey (unique): ID; Date: Date"},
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
     "Oil SINGLE | Posted Fuel Type ID LONG",
     "PrimaryKey (unique): ID; Type_ID_Key (unique): Type_ID, Transaction Date, ID; Transaction Date: Transaction "
     "Date"},
    {"KD.MDB", "Maintenance_Performed",
     "ID COUNTER | Maintenance_Entry_ID LONG | Maintenance_Type_ID LONG | Cost CURRENCY | Date_Created DATETIME | "
     "Created_By TEXT(20) | Last_Updated DATETIME | Updated_By TEXT(20)",
     "PrimaryKey (unique): ID; By_Maintenance_Type_ID (unique): Maintenance_Type_ID, ID; "
     "By_Maintenance_ID (unique): Maintenance_Entry_ID, ID"},
    {"KD.MDB", "Assets Period Costs",
     "Asset ID TEXT(12) | Fiscal Year INTEGER16 | Period INTEGER16 | Internal Fuel Units DOUBLE | "
     "Internal Fuel Cost CURRENCY | Oil Units DOUBLE | Oil Cost CURRENCY | Internal Time DOUBLE | "
     "Internal Time Cost CURRENCY | Outside Fuel Units DOUBLE | Outside Fuel Cost CURRENCY | "
     "Outside Parts Cost CURRENCY | Internal Parts Cost CURRENCY | Total Internal Cost CURRENCY | "
     "Total Outside Cost CURRENCY",
     "Assets by Period (unique): Asset ID, Fiscal Year, Period"},
    {"KD.MDB", "Assets Annual Costs",
     "Asset ID TEXT(12) | Fiscal Year INTEGER16 | Internal Fuel Units DOUBLE | Internal Fuel Cost CURRENCY | "
     "Oil Units DOUBLE | Oil Cost CURRENCY | Internal Time DOUBLE | Internal Time Cost CURRENCY | "
     "Outside Fuel Units DOUBLE | Outside Fuel Cost CURRENCY | Outside Parts Cost CURRENCY | "
     "Internal Parts Cost CURRENCY | Total Internal Cost CURRENCY | Total Outside Cost CURRENCY",
     "Assets by Year (unique): Asset ID, Fiscal Year"},
    {"KD.MDB", "Assets Lifetime Costs",
     "Asset ID TEXT(12) | Internal Fuel Units DOUBLE | Internal Fuel Cost CURRENCY | Oil Units DOUBLE | "
     "Oil Cost CURRENCY | Internal Time DOUBLE | Internal Time Cost CURRENCY | Outside Fuel Units DOUBLE | "
     "Outside Fuel Cost CURRENCY | Outside Parts Cost CURRENCY | Internal Parts Cost CURRENCY | "
     "Total Internal Cost CURRENCY | Total Outside Cost CURRENCY",
     "By Asset ID (unique): Asset ID"},
    {"KD.MDB", "Fuel Period Costs",
     "Fuel Type ID LONG | Fiscal Year INTEGER16 | Period INTEGER16 | Internal Units DOUBLE | Internal Cost CURRENCY | "
     "Outside Units DOUBLE | Outside Cost CURRENCY",
     "Fuel By Period (unique): Fuel Type ID, Fiscal Year, Period"},
    {"KD.MDB", "Fuel Annual Costs",
     "Fuel Type ID LONG | Fiscal Year INTEGER16 | Internal Units DOUBLE | Internal Cost CURRENCY | "
     "Outside Units DOUBLE | Outside Cost CURRENCY",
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

// Printer hook that googletest finds by argument lookup, so a test printing an ExpectedTable shows
// file then table, e.g. "KD.MDB Vehicles", instead of the struct's raw bytes.
inline void PrintTo(const ExpectedTable& e, std::ostream* os) { *os << e.file << " " << e.table; }

// The report sources that are not tables, with the columns their reports print.
struct ExpectedView {
    // Name of a report source that is looked up in place of a table.
    const char* view;
    // Bare column names separated by "|", with no type after them, so columnAndType does not fit
    // these entries: it would split "Class ID" into "Class" and "ID".
    const char* columns;
};
inline constexpr ExpectedView kExpectedViews[] = {
    {"Asset Classes", "Class ID | Description | Notes"},
    {"Asset Maintenance Schedule",
     "Asset ID | Asset Description | Line Item | Description | Maintenance Type | Monthly Frequently | "
     "Usage Frequency | Estimated Cost"},
};

// "Asset ID TEXT(12)" -> ("Asset ID", "TEXT(12)")
inline std::pair<std::string, std::string> columnAndType(const std::string& entry) {
    // The type is whatever follows the last blank, so "VIN/Serial Number TEXT(30)" splits into
    // "VIN/Serial Number" and "TEXT(30)". An entry with no blank makes rfind return npos; npos + 1
    // wraps to 0, so both halves are then the whole entry.
    auto blank = entry.rfind(' ');
    return {entry.substr(0, blank), entry.substr(blank + 1)};
}

// One named index of an expected table: "Name (unique): field, field".
struct ExpectedIndex {
    std::string name;
    std::vector<std::string> fields;
    // Set only when the name carried " (unique)"; a plain entry such as "Date: Date" leaves it
    // false.
    bool unique = false;
};

// Parses table.indexes. For "PrimaryKey (unique): ID; Date: Date" it returns PrimaryKey, unique,
// with fields {ID}, and then Date, not unique, with fields {Date}. The result keeps the text's
// order, and an empty indexes string gives an empty vector.
inline std::vector<ExpectedIndex> indexesOf(const ExpectedTable& table) {
    std::vector<ExpectedIndex> out;
    for (const std::string& entry : split(table.indexes, ';')) {
        auto colon = entry.find(':');
        ExpectedIndex ix;
        ix.name = trim(entry.substr(0, colon));
        // The marker is searched inside the trimmed name and everything from it onward is cut, so
        // "Type_ID_Key (unique)" becomes "Type_ID_Key" with unique set.
        if (auto paren = ix.name.find(" (unique)"); paren != std::string::npos) {
            ix.unique = true;
            ix.name = ix.name.substr(0, paren);
        }
        // Fields are split on commas after the colon and then trimmed, so blanks inside a field
        // survive. "Type_ID, Transaction Date, ID" gives three fields, the middle one being
        // "Transaction Date".
        ix.fields = split(entry.substr(colon + 1), ',');
        out.push_back(ix);
    }
    return out;
}

// The declared type of a column in the Jet names the texts above use: "COUNTER",
// "TEXT(12)", "MEMO", "BOOLEAN", "BYTE", "INTEGER16", "LONG", "SINGLE", "DOUBLE",
// "CURRENCY", "DATETIME", "LONGBINARY".
inline std::string declaredType(const fu::db::ColumnDef& c) {
    using fu::db::JetType;
    // Maps the column's JetType onto the words the expected texts use, so declaredTypeMatches can
    // compare strings instead of enum values.
    switch (c.type) {
        case JetType::Long:
            // A Long column that auto-increments is what the expected texts call COUNTER, and the
            // same type without it is plain LONG. Because the later check is an exact match,
            // neither of the two satisfies the other.
            return c.autoIncrement ? "COUNTER" : "LONG";
        case JetType::Text:
            // Text always carries its size, giving for example "TEXT(30)". The width-free forms
            // "TEXT" and "TEXT(>=n)" appear only on the expected side.
            return "TEXT(" + std::to_string(c.size) + ")";
        case JetType::Memo:
            return "MEMO";
        case JetType::Boolean:
            return "BOOLEAN";
        case JetType::Byte:
            return "BYTE";
        case JetType::Integer:
            return "INTEGER16";
        case JetType::Single:
            return "SINGLE";
        case JetType::Double:
            return "DOUBLE";
        case JetType::Currency:
            return "CURRENCY";
        case JetType::Date:
            return "DATETIME";
        case JetType::LongBinary:
            return "LONGBINARY";
    }
    // Reached only for a JetType value outside the cases above. "?" satisfies no expected type,
    // since it neither starts with "TEXT(" nor equals any listed name.
    return "?";
}

// Whether a declared type ("TEXT(12)", "LONG", "COUNTER" ...) satisfies an expected
// one: "TEXT" takes any width, "TEXT(>=n)" at least n, anything else must be equal.
inline bool declaredTypeMatches(const std::string& declared, const std::string& expected) {
    // rfind(x, 0) == 0 is a starts-with test. Bare "TEXT" accepts any width but only a text
    // declaration, so "MEMO" fails here.
    if (expected == "TEXT") return declared.rfind("TEXT(", 0) == 0;
    if (expected.rfind("TEXT(>=", 0) == 0) {
        // std::stoi reads the leading digits and stops at the closing parenthesis. Declared
        // "TEXT(50)" gives 50 from "50)" and expected "TEXT(>=40)" gives 40 from "40)", so 50 >=
        // 40 matches, while "TEXT(20)" against "TEXT(>=128)" fails. A non-text declaration fails
        // on the prefix test before stoi runs.
        return declared.rfind("TEXT(", 0) == 0 && std::stoi(declared.substr(5)) >= std::stoi(expected.substr(7));
    }
    // Every other expected type, including an exact width such as "TEXT(12)", must equal the
    // declaration character for character.
    return declared == expected;
}

}  // namespace fu::release::expected
