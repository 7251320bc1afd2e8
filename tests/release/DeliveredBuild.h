#pragma once

// The delivered databases as the builder writes them (the build of DeliveredFolder.h),
// read back through the engine.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DeliveredFolder.h"
#include "ExpectedSchema.h"
#include "builder/DeliveredFiles.h"
#include "platform/db/Session.h"
#include "platform/system/DateTime.h"

namespace fu::release::testing {

using fu::test::deliveredFolder;
using fu::test::deliveredReferenceDate;

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

// One row read back: its values by column name (no regard to case).
using Record = std::map<std::string, fu::db::Variant, NoCaseLess>;

inline std::unique_ptr<fu::db::Session> openReadOnly(const std::filesystem::path& file) {
    fu::db::OpenOptions options;
    options.readOnly = true;
    return fu::db::Session::open(file.string(), options);
}

inline std::vector<Record> readTable(fu::db::Session& session, const std::string& table) {
    std::vector<Record> out;
    fu::db::Cursor cursor = session.openTable(table);
    for (std::size_t i = 0; i < cursor.size(); ++i) {
        std::optional<fu::db::Row> row = cursor.row(i);
        if (!row) continue;
        Record r;
        for (std::size_t c = 0; c < cursor.columns().size(); ++c) r[cursor.columns()[c].name] = (*row)[c];
        out.push_back(std::move(r));
    }
    return out;
}

// Everything the engine's catalogue tells of one file, as text: tables with their
// columns and named indexes, then the views.
inline std::string catalogueOf(const std::filesystem::path& file) {
    auto session = openReadOnly(file);
    std::ostringstream out;
    for (const std::string& table : session->tables()) {
        out << "table " << table << "\n";
        for (const fu::db::ColumnDef& c : session->columns(table)) {
            out << "  column " << c.name << " " << expected::declaredType(c) << (c.required ? " required" : "")
                << (c.allowZeroLength ? "" : " non-empty") << " default[" << c.defaultValue << "]\n";
        }
        for (const fu::db::IndexDef& ix : session->indexes(table)) {
            out << "  index " << ix.name << (ix.primary ? " primary" : "") << (ix.unique ? " unique" : "")
                << (ix.required ? " required" : "") << (ix.ignoreNulls ? " ignore-nulls" : "") << ":";
            for (const fu::db::IndexField& f : ix.fields) out << " " << f.name << (f.descending ? " desc" : "");
            out << "\n";
        }
    }
    for (const fu::db::ViewDef& v : session->views()) out << "view " << v.name << ": " << v.sql << "\n";
    return out.str();
}

// Every row of every table of a file, as text, tables in the catalogue's order.
inline std::string contentsOf(const std::filesystem::path& file) {
    auto session = openReadOnly(file);
    std::ostringstream out;
    for (const std::string& table : session->tables()) {
        for (const Record& r : readTable(*session, table)) {
            out << table << ":";
            for (const auto& [name, value] : r) out << " " << name << "=" << value.debugText();
            out << "\n";
        }
    }
    return out.str();
}

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fu::release::testing
