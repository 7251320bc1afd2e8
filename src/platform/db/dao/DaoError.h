#pragma once

#include <string>

#include "platform/system/RuntimeError.h"

namespace fu::dao {

// Errors of the DAO-style interface's own objects (the engine's own refusals arrive
// as fu::db::EngineError, whose number() is the DAO number as well).
class DaoError : public fu::sys::RuntimeError {
public:
    using fu::sys::RuntimeError::RuntimeError;
};

// 3367: a workspace (or other object) of that name is already in the collection.
inline constexpr long kDaoDuplicateName = 3367;
// 3219: an operation the object's state does not allow.
inline constexpr long kDaoInvalidOperation = 3219;
// 3019: Seek without an index.
inline constexpr long kDaoNoCurrentIndex = 3019;

}  // namespace fu::dao
