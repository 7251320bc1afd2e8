/*
 * Turns failures from the engine and the layers below into AdoError values carrying this
 * interface's numbers, and builds the entry that a connection's Errors collection stores. It also
 * range-checks lookups into that collection by ordinal.
 */
#include "platform/db/ado/AdoError.h"

#include "platform/db/ado/AdoConstants.h"

namespace fu::ado {

// Source and SQLState keep the defaults of Error; only Number, NativeError and Description come
// from the exception.
Error AdoError::entry() const {
    Error e;
    e.Number = static_cast<std::int32_t>(number());
    e.NativeError = native_;
    e.Description = description();
    return e;
}

AdoError AdoError::fromEngine(const fu::db::EngineError& e) {
    const auto& info = fu::db::errorInfo(e.code());
    // Only lock conflicts use the constructor that takes a holder, so that heldByThisProgram can
    // be answered for them.
    if (e.isLockConflict()) return AdoError(info.adoNumber, info.adoNative, e.description(), e.holder());
    return AdoError(info.adoNumber, info.adoNative, e.description());
}

AdoError AdoError::fromRuntime(const fu::sys::RuntimeError& e) {
    // The checks run in order: engine errors go through the engine's table, an existing AdoError
    // passes through unchanged, and any other number is matched against daoNumber. With no match,
    // the result gets the syntax error's ADO number and keeps the original number as its native
    // code.
    if (const auto* engine = dynamic_cast<const fu::db::EngineError*>(&e)) return fromEngine(*engine);
    if (const auto* ado = dynamic_cast<const AdoError*>(&e)) return *ado;
    for (const auto& info : fu::db::errorTable()) {
        if (info.daoNumber == e.number()) return AdoError(info.adoNumber, info.adoNative, e.description());
    }
    const auto& syntax = fu::db::errorInfo(fu::db::ErrorCode::Syntax);
    return AdoError(syntax.adoNumber, static_cast<std::int32_t>(e.number()), e.description());
}

AdoError AdoError::fieldWriteLocked(const fu::db::EngineError& e) {
    const auto& info = fu::db::errorInfo(e.code());
    // The Number is always the row-locked-on-write HRESULT, whatever the engine code is; only the
    // native code comes from the engine's table.
    return AdoError(adErrRowLockedOnWrite, info.adoNative, e.description(), e.holder());
}

const Error& Errors::Item(long index) const {
    // The ordinal is zero-based; a negative ordinal or one equal to Count() is refused.
    if (index < 0 || index >= Count()) {
        throw AdoError(adErrItemNotFound, adErrItemNotFound,
                       "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    }
    return items_[static_cast<std::size_t>(index)];
}

}  // namespace fu::ado
