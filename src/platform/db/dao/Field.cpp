/*
 * Converts a field definition to and from the engine's column description, filling in widths and
 * attribute bits the engine keeps in other forms.
 */
#include "platform/db/dao/Field.h"

#include "platform/db/Errors.h"
#include "platform/db/JetType.h"
#include "platform/db/dao/DaoConstants.h"

namespace fu::dao {

Field::Field(std::string name, int type, long size) : name_(std::move(name)), type_(type), size_(size) {}

long Field::Size() const {
    // Text with no declared width reports 255. Other types use an explicit size if one is set,
    // else the engine's default width for the type, or 0 when the type code has no engine type.
    if (type_ == dbText) return size_ > 0 ? size_ : 255;
    if (size_ > 0) return size_;
    const auto t = fu::db::fromDaoType(type_);
    return t ? fu::db::defaultSize(*t) : 0;
}

fu::db::ColumnDef Field::toColumn() const {
    const auto t = fu::db::fromDaoType(type_);
    // A type code with no engine equivalent is refused with TypeConversion.
    if (!t) fu::db::raise(fu::db::ErrorCode::TypeConversion);
    fu::db::ColumnDef c;
    c.name = name_;
    c.type = *t;
    // Only Text sends a width to the engine; every other type sends 0.
    c.size = (*t == fu::db::JetType::Text) ? static_cast<int>(size_ > 0 ? size_ : 255) : 0;
    c.required = required_;
    c.allowZeroLength = allowZeroLength_;
    c.autoIncrement = (attributes_ & dbAutoIncrField) != 0;
    c.defaultValue = defaultValue_;
    return c;
}

Field Field::fromColumn(const fu::db::ColumnDef& c) {
    Field f(c.name, fu::db::daoType(c.type), c.type == fu::db::JetType::Text ? (c.size > 0 ? c.size : 255) : 0);
    f.required_ = c.required;
    f.allowZeroLength_ = c.allowZeroLength;
    const bool variable =
        c.type == fu::db::JetType::Text || c.type == fu::db::JetType::Memo || c.type == fu::db::JetType::LongBinary;
    // The bits come from the engine type alone. For example, an AutoNumber Long column gives
    // dbFixedField | dbAutoIncrField.
    f.attributes_ = (variable ? dbVariableField : dbFixedField) | (c.autoIncrement ? dbAutoIncrField : 0);
    f.defaultValue_ = c.defaultValue;
    f.ordinal_ = c.ordinal;
    return f;
}

}  // namespace fu::dao
