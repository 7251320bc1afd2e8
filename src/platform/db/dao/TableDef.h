#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/db/Schema.h"
#include "platform/db/dao/Collection.h"
#include "platform/db/dao/DaoConstants.h"
#include "platform/db/dao/Field.h"
#include "platform/db/dao/Index.h"

namespace fu::db {
class Session;
}

namespace fu::dao {

class Database;

// A table definition. One made by CreateTableDef is a plan until it is appended to
// the database's TableDefs; one read from TableDefs is the stored table, whose Fields
// and Indexes append and delete go straight to the engine (a field appended to a
// table with rows: Boolean rows read False, an AutoNumber numbers the rows).
class TableDef : public std::enable_shared_from_this<TableDef> {
public:
    explicit TableDef(std::string name = "", long attributes = 0) : name_(std::move(name)), attributes_(attributes) {}

    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    long Attributes() const { return attributes_; }
    void setAttributes(long a) { attributes_ = a; }

    Collection<Field>& Fields() { return fields_; }
    Collection<Index>& Indexes() { return indexes_; }

    std::shared_ptr<Field> CreateField(const std::string& name = "", int type = dbText, long size = 0) const;
    std::shared_ptr<Index> CreateIndex(const std::string& name = "") const;

    // Layer use: the plan as the engine takes it; binding to the stored table of `db`,
    // whose session `session` gives while the database lives (ObjectClosed after).
    fu::db::TableDef toTable() const;
    void bindStored(const std::shared_ptr<Database>& db, std::function<fu::db::Session&()> session);
    bool stored() const { return !db_.expired(); }

private:
    std::string name_;
    long attributes_ = 0;
    Collection<Field> fields_;
    Collection<Index> indexes_;
    std::weak_ptr<Database> db_;
};

}  // namespace fu::dao
