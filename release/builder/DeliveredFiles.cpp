#include "builder/DeliveredFiles.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "builder/DeliveredSchema.h"
#include "builder/DemoData.h"
#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/LockFilePath.h"
#include "platform/db/Session.h"
#include "platform/db/TransactionScope.h"
#include "platform/system/FileNames.h"
#include "platform/system/TextCase.h"
#include "rules/Posting.h"

namespace fu::release {

namespace fs = std::filesystem;

namespace {

// The delivered files are written in the engine's current format.
constexpr const char* kFormatVersion = "4.0";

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

// Posts the demonstration transactions one by one with the program's own posting
// step (each its own transaction, as the program posts them), so the delivered
// roll-ups and totals are exactly what posting gives.
void postTransactions(fu::db::Session& session, const std::vector<DemoPosting>& postings) {
    for (const DemoPosting& posting : postings) {
        const fu::rules::PostingResult result =
            fu::rules::postTransaction(session, posting.transactionId, posting.when);
        if (result.outcome != fu::rules::PostingOutcome::Posted) {
            throw std::logic_error("demonstration transaction " + std::to_string(posting.transactionId) +
                                   " was not posted");
        }
    }
}

// Fills a new, empty file, opened exclusively so that nobody looks in while it is
// made: tables with their columns and named indexes, views, the rows, then the postings.
void fillDatabase(const std::string& path, const DatabaseDef& def, const std::vector<TableRow>& rows,
                  const std::vector<DemoPosting>& postings) {
    {
        std::unique_ptr<fu::db::Session> session = fu::db::Session::open(path, fu::db::OpenOptions{true, false});
        for (const fu::db::TableDef& table : def.tables) session->createTable(table);
        for (const ReportView& view : def.views) session->createView(view.name, view.selectSql);
        // The rows go in as one transaction: the file reaches the disk once for all
        // of them. A file that fails half way is removed whole by the caller, so
        // nothing half-written is ever delivered.
        fu::db::TransactionScope rowsScope(*session);
        for (const TableRow& r : rows) session->insertRow(r.table, r.values);
        rowsScope.commit();
        postTransactions(*session, postings);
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
            const std::vector<TableRow>* rows = nullptr;
            for (const DemoDatabase& db : demo.databases) {
                if (fu::sys::equalsIgnoringCase(db.fileName, t.def->fileName)) rows = &db.rows;
            }
            static const std::vector<TableRow> noRows;
            static const std::vector<DemoPosting> noPostings;
            const bool main = fu::sys::equalsIgnoringCase(t.def->fileName, kMainDatabase);
            // Once created the file is ours: a failure from here on removes it.
            fu::db::createDatabase(t.path, kFormatVersion);
            written.push_back(t.path);
            fillDatabase(t.path, *t.def, rows ? *rows : noRows, main ? demo.postings : noPostings);
        }
    } catch (...) {
        for (const std::string& path : written) removeHalfMade(path);
        throw;
    }
    return written;
}

}  // namespace

std::string mediumFolderOf(const std::string& fileName) {
    return fu::sys::equalsIgnoringCase(fileName, kSystemDatabase) ? kSystemDataFolder : kProductDataFolder;
}

std::vector<std::string> writeDeliveredDatabases(const std::string& folder, const fu::sys::DateTime& referenceDate) {
    std::vector<Target> targets;
    for (const DatabaseDef& db : deliveredDatabases())
        targets.push_back(Target{&db, (fs::path(folder) / db.fileName).string()});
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

}  // namespace fu::release
