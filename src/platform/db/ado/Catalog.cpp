/*
 * Binds a catalogue to an open connection and lists its tables. The list is rebuilt from the
 * session on each call to Tables(), and each Table is tied to this catalogue and its connection. A
 * lookup by ordinal or by name that finds nothing throws item-not-found.
 */
#include "platform/db/ado/Catalog.h"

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

std::shared_ptr<Table> Tables::Item(long index) const {
    if (index < 0 || index >= Count()) notFound();
    return items_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Table> Tables::Item(const std::string& name) const {
    // Names are compared ignoring ASCII case, and the first match in the list wins.
    for (const auto& t : items_) {
        if (fu::sys::equalsIgnoringAsciiCase(t->Name(), name)) return t;
    }
    notFound();
}

void Catalog::setActiveConnection(const std::shared_ptr<Connection>& conn) {
    // A null connection and a closed one are both refused with the same object-closed error.
    if (!conn || conn->State() != adStateOpen) {
        throw AdoError(adErrObjectClosed, adErrObjectClosed, "Operation is not allowed when the object is closed.");
    }
    conn_ = conn;
}

fu::ado::Tables& Catalog::Tables() {
    // Only the binding is checked here; if the connection was closed after binding, session()
    // fails as closed and records that in the connection's Errors.
    if (!conn_)
        throw AdoError(adErrObjectClosed, adErrObjectClosed, "Operation is not allowed when the object is closed.");
    auto& s = conn_->session();
    std::vector<std::shared_ptr<Table>> list;
    for (const auto& name : conn_->guard([&] { return s.tables(); })) {
        auto t = std::make_shared<Table>(name);
        // shared_from_this requires that this Catalog is owned by a std::shared_ptr.
        t->bindStored(shared_from_this(), conn_);
        list.push_back(t);
    }
    // The Tables object keeps its identity, so a reference returned by an earlier call sees the
    // new list.
    tables_.assign(std::move(list));
    return tables_;
}

}  // namespace fu::ado
