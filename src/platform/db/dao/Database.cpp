/*
 * Implements the DAO database object over one engine session. TableDefs and Relations rebuild
 * their collections from the session on every call, and the first TableDefs call installs hooks so
 * that Append and Delete on either collection change the stored schema first. OpenRecordset
 * chooses table-type or dynaset access from the source text and keeps weak handles to what it
 * opens, so Close, also run by the destructor, closes every live recordset before the session. The
 * hooks and bound TableDefs hold the database only weakly and raise ObjectClosed once it is gone.
 */
#include "platform/db/dao/Database.h"

#include "platform/db/Errors.h"
#include "platform/db/dao/DaoConstants.h"
#include "platform/db/dao/Recordset.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::dao {

namespace {
// A bare table name (optionally in brackets) rather than an SQL text.
bool isBareName(const std::string& source, std::string& name) {
    // Leading spaces and trailing spaces or semicolons are cut: " [Parts] ;" becomes "[Parts]",
    // giving the name "Parts".
    const std::string s = fu::sys::trimRight(fu::sys::trimLeft(source, " "), " ;");
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
        name = s.substr(1, s.size() - 2);
        // A "]" inside the brackets, as in "[a]b]", is not one bracketed name, so the text counts
        // as SQL.
        return name.find(']') == std::string::npos;
    }
    // Any of these keywords at the start, in any case, marks SQL text.
    for (const char* kw : {"SELECT ", "SELECT\t", "SELECT\n", "TRANSFORM ", "PARAMETERS "}) {
        if (fu::sys::startsWithIgnoringAsciiCase(s, kw)) return false;
    }
    // A space alone does not make SQL: "Order Lines" stays a name, while "a = b" has a space and
    // "=" and is refused.
    if (s.find(' ') != std::string::npos && s.find_first_of("()=,'\"") != std::string::npos) return false;
    name = s;
    // An empty source is never a name.
    return !name.empty();
}

// The session of the database `weak` points to, while that database lives.
std::function<fu::db::Session&()> sessionWhileAlive(std::weak_ptr<Database> weak) {
    // Holding only a weak pointer, a TableDef cannot keep its database alive; after the database
    // is gone each call raises ObjectClosed.
    return [weak]() -> fu::db::Session& {
        auto d = weak.lock();
        if (!d) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
        return d->session();
    };
}
}  // namespace

Database::Database(std::unique_ptr<fu::db::Session> s) : session_(std::move(s)), name_(session_.session().path()) {}

Database::~Database() {
    try {
        Close();
    } catch (...) {
        // a destructor never throws; the session's own close rolls back
    }
}

std::shared_ptr<Database> Database::open(const std::string& path, const fu::db::OpenOptions& options) {
    // Held in a shared_ptr from the start, since TableDefs and OpenRecordset rely on
    // shared_from_this.
    return std::shared_ptr<Database>(new Database(fu::db::Session::open(path, options)));
}

fu::db::Session& Database::session() { return session_.session(); }

const fu::db::Session& Database::session() const { return session_.session(); }

bool Database::isOpen() const { return session_.isOpen(); }

std::string Database::Version() const { return session().formatVersion(); }

bool Database::Updatable() const { return !session().readOnly(); }

Collection<TableDef>& Database::TableDefs() {
    auto& s = session();
    std::vector<std::shared_ptr<TableDef>> list;
    for (const auto& name : s.tables()) {
        auto known = tableDefs_.find(name);
        // Lookup ignores case, but a known entry is reused only on an exact match, so a name whose
        // case changed gets a fresh TableDef.
        if (!known || known->Name() != name) {
            known = std::make_shared<TableDef>(name);
            known->bindStored(shared_from_this(), sessionWhileAlive(weak_from_this()));
        }
        list.push_back(known);
    }
    // Tables dropped outside this collection vanish here, as the list is rebuilt from the session
    // on every call.
    tableDefs_.assign(std::move(list));
    // hooked_ makes the hooks of both collections install once per database.
    if (!hooked_) {
        hooked_ = true;
        std::weak_ptr<Database> weak = weak_from_this();
        tableDefs_.setHooks(
            [weak](const std::shared_ptr<TableDef>& td) {
                auto db = weak.lock();
                if (!db) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
                // The engine creates the table before the definition is bound; Collection::Append
                // lists it only after this returns.
                db->session().createTable(td->toTable());
                td->bindStored(db, sessionWhileAlive(db));
            },
            [weak](const std::shared_ptr<TableDef>& td) {
                auto db = weak.lock();
                if (!db) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
                db->session().dropTable(td->Name());
            });
        relations_.setHooks(
            [weak](const std::shared_ptr<Relation>& r) {
                auto db = weak.lock();
                if (!db) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
                db->session().createRelation(r->toRelation());
            },
            [weak](const std::shared_ptr<Relation>& r) {
                auto db = weak.lock();
                if (!db) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
                db->session().dropRelation(r->Name());
            });
    }
    return tableDefs_;
}

Collection<Relation>& Database::Relations() {
    // Called first so relation appends and deletes reach the engine even when TableDefs was never
    // asked for.
    TableDefs();  // installs the hooks
    std::vector<std::shared_ptr<Relation>> list;
    for (const auto& d : session().relations()) list.push_back(Relation::fromRelation(d));
    relations_.assign(std::move(list));
    return relations_;
}

std::shared_ptr<TableDef> Database::CreateTableDef(const std::string& name, long attributes) const {
    return std::make_shared<TableDef>(name, attributes);
}

std::shared_ptr<Relation> Database::CreateRelation(const std::string& name, const std::string& table,
                                                   const std::string& foreignTable, long attributes) const {
    return std::make_shared<Relation>(name, table, foreignTable, attributes);
}

std::shared_ptr<Recordset> Database::OpenRecordset(const std::string& source, int type, int options,
                                                   const std::vector<fu::db::Variant>& params) {
    auto& s = session();
    std::string table;
    // Parameters always make the source a query; a bare name counts only when the session knows
    // such a table.
    const bool bare = params.empty() && isBareName(source, table) && s.tableExists(table);
    // A bare name of a stored table opens table-type; a query's name a dynaset.
    bool storedTable = false;
    if (bare) {
        // Checked against tables() ignoring case: a name tableExists accepts but tables() lacks
        // opens as a dynaset.
        for (const auto& t : s.tables()) storedTable = storedTable || Collection<TableDef>::sameName(t, table);
    }
    int kind = type;
    // Type 0 chooses: a stored table gets dbOpenTable, anything else dbOpenDynaset; dbOpenTable on
    // SQL text or a query name raises OperationNotSupported.
    if (kind == 0) kind = storedTable ? dbOpenTable : dbOpenDynaset;
    if (kind == dbOpenTable && !storedTable) fu::db::raise(fu::db::ErrorCode::OperationNotSupported);
    // The recordset reaches this database's session only, and keeps the whole database
    // (and so its workspace) open while it lives.
    const std::shared_ptr<DatabaseSession> shared(shared_from_this(), &session_);
    std::shared_ptr<Recordset> rs;
    if (kind == dbOpenTable) {
        rs = Recordset::openTable(shared, table, options);
    } else if (bare) {
        // A bare name that is not opened table-type is wrapped in a bracketed SELECT.
        rs = Recordset::openQuery(shared, "SELECT * FROM [" + table + "]", {}, kind, options);
    } else {
        rs = Recordset::openQuery(shared, source, params, kind, options);
    }
    // Expired handles are swept on each open, so the list grows only with live recordsets.
    std::erase_if(recordsets_, [](const auto& w) { return w.expired(); });
    recordsets_.push_back(rs);
    return rs;
}

void Database::Execute(const std::string& sql, int /*options*/, const std::vector<fu::db::Variant>& params) {
    // With or without dbFailOnError a statement here is all or nothing: the engine
    // refuses a statement as a whole, never half of it.
    recordsAffected_ = session().execute(sql, params);
}

void Database::Close() {
    // Recordsets close before the session, so none outlives the session it reads.
    for (const auto& w : recordsets_) {
        if (auto rs = w.lock()) rs->Close();
    }
    recordsets_.clear();
    session_.close();
}

}  // namespace fu::dao
