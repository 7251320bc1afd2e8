#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/db/Schema.h"
#include "platform/db/Variant.h"
#include "platform/db/ado/AdoConstants.h"

namespace fu::ado {

class Catalog;
class Column;
class Connection;

// One named property of a column ("Default", "Nullable", "Autoincrement",
// "Jet OLEDB:Allow Zero Length").
class ColumnProperty {
public:
    ColumnProperty(Column& c, std::string name) : column_(&c), name_(std::move(name)) {}
    fu::db::Variant Value() const;
    void setValue(const fu::db::Variant& v);
    ColumnProperty& operator=(const fu::db::Variant& v) {
        setValue(v);
        return *this;
    }
    const std::string& Name() const { return name_; }

private:
    Column* column_;
    std::string name_;
};

// An ADOX column: a plan until appended to a table's Columns; afterwards the stored
// column, whose Default can still be set (rows already there keep their values, later
// inserts get the default).
class Column : public std::enable_shared_from_this<Column> {
public:
    Column() = default;

    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    int Type() const { return type_; }
    void setType(int adoType) { type_ = adoType; }
    long Attributes() const { return attributes_; }
    void setAttributes(long a) { attributes_ = a; }
    long DefinedSize() const { return definedSize_; }
    void setDefinedSize(long s) { definedSize_ = s; }
    std::shared_ptr<Catalog> ParentCatalog() const { return catalog_.lock(); }
    void setParentCatalog(const std::shared_ptr<Catalog>& c) { catalog_ = c; }

    ColumnProperty Properties(const std::string& name) { return ColumnProperty(*this, name); }

    // Layer use.
    fu::db::ColumnDef toColumn() const;
    static std::shared_ptr<Column> fromColumn(const fu::db::ColumnDef& c);
    void bindStored(const std::shared_ptr<Connection>& conn, const std::string& table);
    fu::db::Variant property(const std::string& name) const;
    void setProperty(const std::string& name, const fu::db::Variant& v);

private:
    void storeDefault();

    std::string name_;
    int type_ = adVarWChar;
    long attributes_ = 0;
    long definedSize_ = 0;
    bool autoIncrement_ = false;
    bool allowZeroLength_ = true;
    std::string defaultValue_;  // as the dialect writes it ("True", "'abc'", "0")
    std::weak_ptr<Catalog> catalog_;
    std::weak_ptr<Connection> conn_;
    std::string table_;  // the stored table, once appended
};

}  // namespace fu::ado
