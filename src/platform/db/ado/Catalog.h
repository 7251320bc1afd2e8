#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/ado/Table.h"

namespace fu::ado {

class Connection;

// The tables of a catalogue: stored tables only (views and the engine's own tables
// are not tables).
class Tables {
public:
    long Count() const { return static_cast<long>(items_.size()); }
    std::shared_ptr<Table> Item(long index) const;
    std::shared_ptr<Table> Item(const std::string& name) const;
    std::shared_ptr<Table> operator[](long index) const { return Item(index); }
    std::shared_ptr<Table> operator[](const std::string& name) const { return Item(name); }
    std::shared_ptr<Table> operator[](const char* name) const { return Item(std::string(name)); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void assign(std::vector<std::shared_ptr<Table>> items) { items_ = std::move(items); }

private:
    std::vector<std::shared_ptr<Table>> items_;
};

// An ADOX catalogue bound to an open connection.
class Catalog : public std::enable_shared_from_this<Catalog> {
public:
    Catalog() = default;
    std::shared_ptr<Connection> ActiveConnection() const { return conn_; }
    void setActiveConnection(const std::shared_ptr<Connection>& conn);
    // Read from the engine on each call (a column appended elsewhere shows).
    fu::ado::Tables& Tables();

private:
    std::shared_ptr<Connection> conn_;
    fu::ado::Tables tables_;
};

}  // namespace fu::ado
