#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/system/RuntimeError.h"

namespace fu::ado {

// An entry of a connection's Errors collection.
struct Error {
    std::int32_t Number = 0;       // the HRESULT
    std::int32_t NativeError = 0;  // the provider's own code
    std::string Description;
    std::string Source = fu::db::kEngineName;
    std::string SQLState;
};

// What the ADO-style interface throws: number() is the ADO error number (an HRESULT
// as a signed 32-bit value), nativeError() the provider's code, and lock conflicts
// carry their holder (sameProgram: decision D1).
class AdoError : public fu::sys::RuntimeError {
public:
    AdoError(std::int32_t number, std::int32_t native, std::string description)
        : fu::sys::RuntimeError(number, std::move(description)), native_(native) {}
    AdoError(std::int32_t number, std::int32_t native, std::string description, fu::db::LockHolder holder)
        : fu::sys::RuntimeError(number, std::move(description)),
          native_(native),
          isLock_(true),
          holder_(std::move(holder)) {}

    std::int32_t nativeError() const { return native_; }
    bool isLockConflict() const { return isLock_; }
    const fu::db::LockHolder& holder() const { return holder_; }
    bool heldByThisProgram() const { return isLock_ && holder_.sameProgram; }
    Error entry() const;

    // The engine's refusal as this interface reports it (numbers from the one table
    // in the engine).
    static AdoError fromEngine(const fu::db::EngineError& e);
    // Any failure below this interface as this interface reports it: engine refusals
    // through the engine's table, and the SQL dialect's refusals (which carry the
    // engine's own numbers) under the number this interface gives the same refusal;
    // a statement the dialect cannot read is an error in the command.
    static AdoError fromRuntime(const fu::sys::RuntimeError& e);
    // A field write on a row another session holds (pessimistic locking).
    static AdoError fieldWriteLocked(const fu::db::EngineError& e);

private:
    std::int32_t native_;
    bool isLock_ = false;
    fu::db::LockHolder holder_;
};

// A connection's Errors collection: the errors of the last failed operation.
class Errors {
public:
    long Count() const { return static_cast<long>(items_.size()); }
    const Error& Item(long index) const;
    const Error& operator[](long index) const { return Item(index); }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Layer use: a failure replaces what the collection held.
    void record(const AdoError& e) { items_ = {e.entry()}; }

private:
    std::vector<Error> items_;
};

}  // namespace fu::ado
