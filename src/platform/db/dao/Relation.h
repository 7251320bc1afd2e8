/*
 * Holds a named relation between two tables, an attribute value and a collection of field pairs,
 * and converts it to and from the engine's fu::db::RelationDef. toRelation copies the name, both
 * tables, the attributes and each field's Name/ForeignName pair in collection order. fromRelation
 * does the reverse: it builds a new Relation and places one Field per stored pair into the
 * collection through addLoaded.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/db/Schema.h"
#include "platform/db/dao/Collection.h"
#include "platform/db/dao/Field.h"

namespace fu::dao {

// A relation: Table holds the referenced rows, ForeignTable the referring ones; each
// field pairs a field of Table (Name) with one of ForeignTable (ForeignName).
class Relation {
public:
    Relation() = default;
    Relation(std::string name, std::string table, std::string foreignTable, long attributes)
        : name_(std::move(name)),
          table_(std::move(table)),
          foreignTable_(std::move(foreignTable)),
          attributes_(attributes) {}

    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& Table() const { return table_; }
    void setTable(const std::string& t) { table_ = t; }
    const std::string& ForeignTable() const { return foreignTable_; }
    void setForeignTable(const std::string& t) { foreignTable_ = t; }
    long Attributes() const { return attributes_; }
    void setAttributes(long a) { attributes_ = a; }

    Collection<Field>& Fields() { return fields_; }
    // Being const, this cannot touch fields_: the new Field joins the relation only if the caller
    // adds it to Fields().
    std::shared_ptr<Field> CreateField(const std::string& name = "") const { return std::make_shared<Field>(name); }

    fu::db::RelationDef toRelation() const {
        // The empty braces leave the field list empty; the loop below fills it in Fields() order,
        // one {name, foreignName} pair per field.
        fu::db::RelationDef d{name_, table_, foreignTable_, {}, attributes_};
        for (const auto& f : fields_) d.fields.push_back({f->Name(), f->ForeignName()});
        return d;
    }
    static std::shared_ptr<Relation> fromRelation(const fu::db::RelationDef& d) {
        auto r = std::make_shared<Relation>(d.name, d.table, d.foreignTable, d.attributes);
        for (const auto& f : d.fields) {
            auto fld = std::make_shared<Field>(f.name);
            fld->setForeignName(f.foreignName);
            r->fields_.addLoaded(fld);
        }
        return r;
    }

private:
    std::string name_;
    std::string table_;
    std::string foreignTable_;
    long attributes_ = 0;
    Collection<Field> fields_;
};

}  // namespace fu::dao
