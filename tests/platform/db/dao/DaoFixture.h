#pragma once

#include <memory>
#include <optional>
#include <string>

#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"

namespace fu::dao::test {

// A failure of any kind the DAO interface raises: its number, description and, for
// lock conflicts, whether the holder is this program.
struct Failure {
    long number = 0;
    std::string description;
    bool sameProgram = false;
    bool isLock = false;
};

template <class F>
std::optional<Failure> failureOf(F&& f) {
    try {
        f();
    } catch (const fu::db::EngineError& e) {
        return Failure{e.number(), e.description(), e.holder().sameProgram, e.isLockConflict()};
    } catch (const fu::sys::RuntimeError& e) {
        return Failure{e.number(), e.description(), false, false};
    }
    return std::nullopt;
}

class DaoTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = fu::db::test::makeDatabase(dataPath("KD.MDB"), 3);
    }
    std::shared_ptr<Workspace> workspace(const std::string& name) {
        return DBEngine().CreateWorkspace(name, "Admin", "");
    }
    std::string path;
};

}  // namespace fu::dao::test
