/*
 * Builds Field and Index objects, turns a table definition into the engine's fu::db::TableDef, and
 * binds a definition to a stored table. bindStored reloads the columns and indexes the session
 * reports for the table name. It then installs hooks so that later appends and deletes on Fields
 * and Indexes become addColumn, dropColumn, createIndex and dropIndex calls through the session
 * accessor.
 */
#include "platform/db/dao/TableDef.h"

#include "platform/db/Session.h"

namespace fu::dao {

std::shared_ptr<Field> TableDef::CreateField(const std::string& name, int type, long size) const {
    return std::make_shared<Field>(name, type, size);
}

std::shared_ptr<Index> TableDef::CreateIndex(const std::string& name) const { return std::make_shared<Index>(name); }

fu::db::TableDef TableDef::toTable() const {
    fu::db::TableDef t;
    t.name = name_;
    for (const auto& f : fields_) t.columns.push_back(f->toColumn());
    for (const auto& ix : indexes_) t.indexes.push_back(ix->toIndex());
    return t;
}

void TableDef::bindStored(const std::shared_ptr<Database>& db, std::function<fu::db::Session&()> session) {
    db_ = db;
    auto& s = session();
    std::vector<std::shared_ptr<Field>> fields;
    for (const auto& c : s.columns(name_)) fields.push_back(std::make_shared<Field>(Field::fromColumn(c)));
    fields_.assign(std::move(fields));
    std::vector<std::shared_ptr<Index>> indexes;
    for (const auto& d : s.indexes(name_)) indexes.push_back(Index::fromIndex(d));
    indexes_.assign(std::move(indexes));

    // The hooks capture the accessor, not the Session it returned, so each later change asks again
    // for the session of that moment; the name is copied so a later setName does not redirect the
    // hooks.
    auto live = std::move(session);
    const std::string table = name_;
    fields_.setHooks([live, table](const std::shared_ptr<Field>& f) { live().addColumn(table, f->toColumn()); },
                     [live, table](const std::shared_ptr<Field>& f) { live().dropColumn(table, f->Name()); });
    indexes_.setHooks([live, table](const std::shared_ptr<Index>& ix) { live().createIndex(table, ix->toIndex()); },
                      [live, table](const std::shared_ptr<Index>& ix) { live().dropIndex(table, ix->Name()); });
}

}  // namespace fu::dao
