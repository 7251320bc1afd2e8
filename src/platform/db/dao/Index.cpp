/*
 * Converts index definitions to and from the engine's index description, turning each field's
 * dbDescending bit into a per-field descending flag and back.
 */
#include "platform/db/dao/Index.h"

#include "platform/db/dao/DaoConstants.h"

namespace fu::dao {

std::shared_ptr<Field> Index::CreateField(const std::string& name) const { return std::make_shared<Field>(name); }

fu::db::IndexDef Index::toIndex() const {
    fu::db::IndexDef d;
    d.name = name_;
    d.primary = primary_;
    // A primary index is sent as unique and required even when those flags were left false.
    d.unique = unique_ || primary_;
    d.required = required_ || primary_;
    d.ignoreNulls = ignoreNulls_;
    for (const auto& f : fields_) d.fields.push_back({f->Name(), (f->Attributes() & dbDescending) != 0});
    return d;
}

std::shared_ptr<Index> Index::fromIndex(const fu::db::IndexDef& d) {
    auto ix = std::make_shared<Index>(d.name);
    // Unique is copied as stored, and the Unique getter still folds in primary.
    ix->primary_ = d.primary;
    ix->unique_ = d.unique;
    ix->required_ = d.required;
    ix->ignoreNulls_ = d.ignoreNulls;
    for (const auto& f : d.fields) {
        auto fld = std::make_shared<Field>(f.name);
        fld->setAttributes(f.descending ? dbDescending : 0);
        ix->fields_.addLoaded(fld);
    }
    return ix;
}

}  // namespace fu::dao
