#include "platform/db/Session.h"

#include "platform/db/ColumnTypes.h"
#include "platform/db/SessionCore.h"

namespace fu::db {

std::unique_ptr<Session> Session::open(const std::string& path, const OpenOptions& options) {
    return std::unique_ptr<Session>(new Session(std::make_shared<SessionCore>(path, options)));
}

Session::Session(std::shared_ptr<SessionCore> core) : core_(std::move(core)) {}
Session::~Session() { core_->close(); }

void Session::close() { core_->close(); }
bool Session::isOpen() const { return core_->isOpen(); }
const std::string& Session::path() const { return core_->path(); }
const std::string& Session::user() const { return core_->user(); }
const std::string& Session::computerName() const { return core_->computerName(); }
bool Session::readOnly() const { return core_->readOnly(); }
bool Session::exclusive() const { return core_->exclusive(); }
std::string Session::formatVersion() const { return core_->formatVersion(); }

void Session::beginTrans() { core_->beginTrans(); }
void Session::commitTrans() { core_->commitTrans(); }
void Session::rollback() { core_->rollback(); }
int Session::transactionLevel() const { return core_->transactionLevel(); }

long Session::execute(const std::string& sql, const std::vector<Variant>& params) {
    for (const auto& p : params) refuseUnstorable(p);
    return core_->execute(sql, params);
}
Cursor Session::query(const std::string& sql, const std::vector<Variant>& params, CursorKind kind) {
    for (const auto& p : params) refuseUnstorable(p);
    return core_->query(sql, params, kind);
}
Cursor Session::openTable(const std::string& table, const std::string& indexName) {
    return core_->openTable(table, indexName);
}
void Session::setCommandTimeout(int seconds) { core_->setCommandTimeout(seconds); }
int Session::commandTimeout() const { return core_->commandTimeout(); }

std::vector<ColumnDef> Session::columns(const std::string& table) const { return core_->columns(table); }
std::optional<Row> Session::readRow(const std::string& table, std::int64_t key) { return core_->readRow(table, key); }
std::int64_t Session::reserveAutoNumber(const std::string& table) { return core_->reserveAutoNumber(table); }
std::int64_t Session::insertRow(const std::string& table, const Values& values) {
    return core_->insertRow(table, values);
}
void Session::updateRow(const std::string& table, std::int64_t key, const Values& values) {
    core_->updateRow(table, key, values);
}
void Session::deleteRow(const std::string& table, std::int64_t key) { core_->deleteRow(table, key); }
void Session::lockRow(const std::string& table, std::int64_t key) { core_->lockRow(table, key); }
void Session::unlockRow(const std::string& table, std::int64_t key) { core_->unlockRow(table, key); }
bool Session::holdsRowLock(const std::string& table, std::int64_t key) const { return core_->holdsRowLock(table, key); }
std::optional<std::int64_t> Session::seek(const std::string& table, const std::string& indexName,
                                          const std::vector<Variant>& values) {
    return core_->seek(table, indexName, values);
}

std::vector<std::string> Session::tables() const { return core_->tables(); }
std::vector<ViewDef> Session::views() const { return core_->views(); }
bool Session::tableExists(const std::string& table) const { return core_->tableExists(table); }
std::vector<IndexDef> Session::indexes(const std::string& table) const { return core_->indexes(table); }
std::vector<RelationDef> Session::relations() const { return core_->relations(); }
void Session::createTable(const TableDef& def) { core_->createTable(def); }
void Session::dropTable(const std::string& table) { core_->dropTable(table); }
void Session::addColumn(const std::string& table, const ColumnDef& column) { core_->addColumn(table, column); }
void Session::dropColumn(const std::string& table, const std::string& column) { core_->dropColumn(table, column); }
void Session::renameColumn(const std::string& table, const std::string& from, const std::string& to) {
    core_->renameColumn(table, from, to);
}
void Session::createIndex(const std::string& table, const IndexDef& index) { core_->createIndex(table, index); }
void Session::dropIndex(const std::string& table, const std::string& indexName) { core_->dropIndex(table, indexName); }
void Session::createRelation(const RelationDef& relation) { core_->createRelation(relation); }
void Session::dropRelation(const std::string& name) { core_->dropRelation(name); }
void Session::createView(const std::string& name, const std::string& selectSql) { core_->createView(name, selectSql); }
void Session::dropView(const std::string& name) { core_->dropView(name); }
void Session::readTogether(const std::function<void()>& fn) { core_->readTogether(fn); }
bool Session::writeStep(const std::function<bool()>& step) { return core_->writeStep(step); }
void Session::refreshCache() { core_->checkOpen(); }
SessionCore& Session::core() { return *core_; }

}  // namespace fu::db
