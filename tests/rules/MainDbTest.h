#pragma once

#include <memory>
#include <string>

#include "TestEnvironment.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"

namespace fu::test {

// A new, empty main database in the test's own folder, open on one session; each
// test's fixture adds the tables it needs.
class MainDbTest : public FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = dataPath("KD.MDB");
        fu::db::createDatabase(path);
        s = fu::db::Session::open(path);
    }
    void TearDown() override {
        s.reset();
        FuTest::TearDown();
    }

    std::string path;
    std::unique_ptr<fu::db::Session> s;
};

}  // namespace fu::test
