/*
 * Declares an index definition whose flags and ordered fields convert to and from the engine's
 * index description. A primary index reads as unique through its getter, and toIndex also sends it
 * required.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/db/Schema.h"
#include "platform/db/dao/Collection.h"
#include "platform/db/dao/Field.h"

namespace fu::dao {

// An index definition of a table: its fields in key order (dbDescending on a field
// sorts it downwards).
class Index {
public:
    Index() = default;
    explicit Index(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    bool Primary() const { return primary_; }
    void setPrimary(bool b) { primary_ = b; }
    // True for any primary index, whatever setUnique last set.
    bool Unique() const { return unique_ || primary_; }
    void setUnique(bool b) { unique_ = b; }
    // Unlike Unique, this getter does not fold in primary_, so a primary index can read false here
    // yet is still sent as required.
    bool Required() const { return required_; }
    void setRequired(bool b) { required_ = b; }
    bool IgnoreNulls() const { return ignoreNulls_; }
    void setIgnoreNulls(bool b) { ignoreNulls_ = b; }

    Collection<Field>& Fields() { return fields_; }
    std::shared_ptr<Field> CreateField(const std::string& name = "") const;

    fu::db::IndexDef toIndex() const;
    static std::shared_ptr<Index> fromIndex(const fu::db::IndexDef& d);

private:
    std::string name_;
    bool primary_ = false;
    bool unique_ = false;
    bool required_ = false;
    bool ignoreNulls_ = false;
    Collection<Field> fields_;
};

}  // namespace fu::dao
