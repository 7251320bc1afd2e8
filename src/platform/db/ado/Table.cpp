/*
 * Ties ADOX tables and their column lists to a live connection. Table::bindStored reads the stored
 * table's columns from the session, ties each to the catalogue, then binds the list and every
 * column to the connection and table name; from then on Columns::Append adds a column to the
 * stored table before listing it.
 */
#include "platform/db/ado/Table.h"

#include "platform/db/Session.h"
#include "platform/db/ado/AdoError.h"
#include "platform/db/ado/Connection.h"
#include "platform/system/TextCase.h"

namespace fu::ado {

namespace {
[[noreturn]] void notFound() {
    throw AdoError(adErrItemNotFound, adErrItemNotFound,
                   "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}
}  // namespace

std::shared_ptr<Column> Columns::Item(long index) const {
    // Positions count from 0, so -1, Count() and anything beyond all throw.
    if (index < 0 || index >= Count()) notFound();
    return items_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Column> Columns::Item(const std::string& name) const {
    for (const auto& c : items_) {
        if (fu::sys::equalsIgnoringAsciiCase(c->Name(), name)) return c;
    }
    // Reached only when no name matched; notFound always throws, so control never falls off the
    // end.
    notFound();
}

void Columns::bindStored(const std::shared_ptr<Connection>& conn, const std::string& table) {
    conn_ = conn;
    table_ = table;
    for (const auto& c : items_) c->bindStored(conn, table);
}

void Columns::Append(const std::shared_ptr<Column>& column, int /*type*/, long /*definedSize*/) {
    // An unbound or expired connection means the table is not stored, so the column is only
    // listed.
    if (auto conn = conn_.lock()) {
        auto& s = conn->session();
        const auto def = column->toColumn();
        // If this throws, the push_back below is skipped and a refused column never joins the
        // list.
        conn->guard([&] { s.addColumn(table_, def); });
        column->bindStored(conn, table_);
    }
    items_.push_back(column);
}

void Columns::Append(const std::string& name, int type, long definedSize) {
    auto c = std::make_shared<Column>();
    c->setName(name);
    c->setType(type);
    c->setDefinedSize(definedSize);
    c->setAttributes(adColNullable);
    Append(c, type, definedSize);
}

void Table::bindStored(const std::shared_ptr<Catalog>& catalog, const std::shared_ptr<Connection>& conn) {
    catalog_ = catalog;
    auto& s = conn->session();
    std::vector<std::shared_ptr<Column>> cols;
    for (const auto& c : conn->guard([&] { return s.columns(name_); })) {
        auto col = Column::fromColumn(c);
        col->setParentCatalog(catalog);
        cols.push_back(col);
    }
    // The list is filled before bindStored, so its loop binds every freshly read column.
    columns_.assign(std::move(cols));
    columns_.bindStored(conn, name_);
}

}  // namespace fu::ado
