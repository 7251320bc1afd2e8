#include "builder/DeliveredFiles.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "builder/DemoData.h"
#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include "platform/system/FileNames.h"

namespace fu::release {

namespace fs = std::filesystem;

namespace {

// The delivered files are written in the engine's current format.
constexpr const char* kFormatVersion = "4.0";
constexpr std::size_t kRowsPerTransaction = 64;

fu::db::JetType engineType(JetType type) {
    switch (type) {
        case JetType::Counter:
        case JetType::Long:
            return fu::db::JetType::Long;
        case JetType::Text:
            return fu::db::JetType::Text;
        case JetType::Memo:
            return fu::db::JetType::Memo;
        case JetType::Boolean:
            return fu::db::JetType::Boolean;
        case JetType::Byte:
            return fu::db::JetType::Byte;
        case JetType::Integer16:
            return fu::db::JetType::Integer;
        case JetType::Single:
            return fu::db::JetType::Single;
        case JetType::Double:
            return fu::db::JetType::Double;
        case JetType::Currency:
            return fu::db::JetType::Currency;
        case JetType::DateTime:
            return fu::db::JetType::Date;
        case JetType::LongBinary:
            return fu::db::JetType::LongBinary;
    }
    return fu::db::JetType::Text;
}

fu::db::ColumnDef engineColumn(const ColumnDef& c) {
    fu::db::ColumnDef out;
    out.name = c.name;
    out.type = engineType(c.type);
    out.size = c.type == JetType::Text ? c.width : 0;
    out.required = c.required;
    out.allowZeroLength = c.allowZeroLength;
    out.autoIncrement = c.type == JetType::Counter;
    out.defaultValue = c.defaultValue.value_or("");
    return out;
}

fu::db::IndexDef engineIndex(const IndexDef& ix) {
    fu::db::IndexDef out;
    out.name = ix.name;
    for (const IndexField& f : ix.fields) out.fields.push_back(fu::db::IndexField{f.name, f.descending});
    out.primary = ix.primary;
    out.unique = ix.unique;
    out.required = ix.required;
    out.ignoreNulls = ix.ignoreNulls;
    return out;
}

// The side lock file the writing session left beside a finished file belongs on no
// medium; nobody else can have a file of a fresh build open.
void removeLockFile(const std::string& path) {
    if (fu::db::isOpenAnywhere(path)) return;
    std::error_code ec;
    fs::remove(fu::db::lockFilePath(path), ec);
}

void removeHalfMade(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    const std::string lockFile = fu::db::lockFilePath(path);
    if (fs::is_regular_file(lockFile, ec)) fs::remove(lockFile, ec);
}

// Fills a new, empty file, opened exclusively so that nobody looks in while it is
// made: tables with their columns and named indexes, views, then the rows.
void fillDatabase(const std::string& path, const DatabaseDef& def, const std::vector<Row>& rows) {
    {
        std::unique_ptr<fu::db::Session> session = fu::db::Session::open(path, fu::db::OpenOptions{true, false});
        for (const TableDef& table : def.tables) session->createTable(toEngineTable(table));
        for (const ViewDef& view : def.views) session->createView(view.name, view.selectSql);
        for (const RelationDef& relation : def.relations) {
            fu::db::RelationDef r;
            r.name = relation.name;
            r.table = relation.table;
            r.foreignTable = relation.foreignTable;
            for (const auto& [field, foreign] : relation.fields) r.fields.push_back(fu::db::RelationField{field, foreign});
            session->createRelation(r);
        }
        // Rows go in batches of one table, each batch one transaction, so the file is
        // synced once per batch rather than once per row. Batches stay short because
        // the engine replays a transaction's pending statements on every write inside
        // it: one transaction over a whole file would cost the square of its rows. A
        // file that fails half way is removed whole by the caller, so nothing
        // half-written is ever delivered.
        std::size_t first = 0;
        while (first < rows.size()) {
            std::size_t end = first;
            while (end < rows.size() && end - first < kRowsPerTransaction &&
                   sameName(rows[end].table, rows[first].table))
                ++end;
            session->beginTrans();
            try {
                for (std::size_t i = first; i < end; ++i) {
                    fu::db::Values values;
                    values.reserve(rows[i].values.size());
                    for (const auto& [column, value] : rows[i].values) values.emplace_back(column, toEngineValue(value));
                    session->insertRow(rows[i].table, values);
                }
                session->commitTrans();
            } catch (...) {
                session->rollback();
                throw;
            }
            first = end;
        }
        session->close();
    }
    removeLockFile(path);
}

struct Target {
    const DatabaseDef* def;
    std::string path;
};

// Refuses before anything is written when any target exists, its name in any case.
void refuseExisting(const std::vector<Target>& targets) {
    for (const Target& t : targets) {
        std::error_code ec;
        const std::string real = fu::sys::resolveFileName(t.path);
        if (fs::exists(real, ec)) fu::db::raise(fu::db::ErrorCode::DatabaseExists, {real});
    }
}

std::vector<std::string> writeAll(const std::vector<Target>& targets, const fu::sys::DateTime& referenceDate) {
    refuseExisting(targets);
    for (const Target& t : targets) fs::create_directories(fs::path(t.path).parent_path());
    const DemoData demo = buildDemoData(referenceDate);
    std::vector<std::string> written;
    try {
        for (const Target& t : targets) {
            const std::vector<Row>* rows = nullptr;
            for (const DemoDatabase& db : demo.databases) {
                if (sameName(db.fileName, t.def->fileName)) rows = &db.rows;
            }
            static const std::vector<Row> none;
            // Once created the file is ours: a failure from here on removes it.
            fu::db::createDatabase(t.path, kFormatVersion);
            written.push_back(t.path);
            fillDatabase(t.path, *t.def, rows ? *rows : none);
        }
    } catch (...) {
        for (const std::string& path : written) removeHalfMade(path);
        throw;
    }
    return written;
}

}  // namespace

std::string mediumFolderOf(const std::string& fileName) {
    return sameName(fileName, kSystemDatabase) ? kSystemDataFolder : kProductDataFolder;
}

std::vector<std::string> writeDeliveredDatabases(const std::string& folder, const fu::sys::DateTime& referenceDate) {
    std::vector<Target> targets;
    for (const DatabaseDef& db : deliveredDatabases()) targets.push_back(Target{&db, (fs::path(folder) / db.fileName).string()});
    return writeAll(targets, referenceDate);
}

std::vector<std::string> writeReleaseMedium(const std::string& mediaRoot, const fu::sys::DateTime& referenceDate) {
    std::vector<Target> targets;
    for (const DatabaseDef& db : deliveredDatabases()) {
        const fs::path p = fs::path(mediaRoot) / kReleaseFolder / mediumFolderOf(db.fileName) / db.fileName;
        targets.push_back(Target{&db, p.string()});
    }
    return writeAll(targets, referenceDate);
}

fu::db::TableDef toEngineTable(const TableDef& table) {
    fu::db::TableDef out;
    out.name = table.name;
    for (const ColumnDef& c : table.columns) out.columns.push_back(engineColumn(c));
    for (const IndexDef& ix : table.indexes) out.indexes.push_back(engineIndex(ix));
    return out;
}

fu::db::Variant toEngineValue(const Value& value) {
    struct Visitor {
        fu::db::Variant operator()(std::monostate) const { return fu::db::Variant::null(); }
        fu::db::Variant operator()(bool b) const { return fu::db::Variant(b); }
        fu::db::Variant operator()(std::int64_t i) const { return fu::db::Variant(static_cast<long long>(i)); }
        fu::db::Variant operator()(double d) const { return fu::db::Variant(d); }
        fu::db::Variant operator()(Currency c) const { return fu::db::Variant::currencyFromScaled(c.tenThousandths); }
        fu::db::Variant operator()(const std::string& s) const { return fu::db::Variant(s); }
        fu::db::Variant operator()(const fu::sys::DateTime& d) const { return fu::db::Variant(d); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace fu::release
