#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/ado/Column.h"

namespace fu::ado {

class Catalog;
class Connection;

// The columns of an ADOX table. Append on a stored table adds the column to it at
// once; the Column object's own type (and size) wins over the arguments of Append.
class Columns {
public:
    long Count() const { return static_cast<long>(items_.size()); }
    std::shared_ptr<Column> Item(long index) const;
    std::shared_ptr<Column> Item(const std::string& name) const;
    std::shared_ptr<Column> operator[](long index) const { return Item(index); }
    std::shared_ptr<Column> operator[](const std::string& name) const { return Item(name); }
    std::shared_ptr<Column> operator[](const char* name) const { return Item(std::string(name)); }
    void Append(const std::shared_ptr<Column>& column, int type = adVarWChar, long definedSize = 0);
    void Append(const std::string& name, int type = adVarWChar, long definedSize = 0);
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Layer use.
    void bindStored(const std::shared_ptr<Connection>& conn, const std::string& table);
    void assign(std::vector<std::shared_ptr<Column>> items) { items_ = std::move(items); }

private:
    std::vector<std::shared_ptr<Column>> items_;
    std::weak_ptr<Connection> conn_;
    std::string table_;
};

// An ADOX table of a catalogue.
class Table {
public:
    explicit Table(std::string name = "") : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    std::string Type() const { return "TABLE"; }
    fu::ado::Columns& Columns() { return columns_; }
    std::shared_ptr<Catalog> ParentCatalog() const { return catalog_.lock(); }

    // Layer use.
    void bindStored(const std::shared_ptr<Catalog>& catalog, const std::shared_ptr<Connection>& conn);

private:
    std::string name_;
    fu::ado::Columns columns_;
    std::weak_ptr<Catalog> catalog_;
};

}  // namespace fu::ado
