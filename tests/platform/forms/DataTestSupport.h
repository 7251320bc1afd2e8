/*
 * Fixture for the data-control tests. SetUp creates a fresh database file in the test's data
 * folder, opens a second session on it and, through that session, creates the Divisions and
 * Vehicles tables and fills three rows in each. connect and configure give a data control the
 * connection string and settings under test, and stored reads a value back through the second
 * session, so a test can see what a control actually wrote to the file.
 */
#pragma once

#include <memory>
#include <string>

#include "FormsTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DaoDataControl.h"

namespace fu::forms::test {

// A main database in the test's own folder with the tables the data-control tests
// read, and another session on it standing for another workstation.
class DataTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        path = dataPath("KD.MDB");
        fu::db::createDatabase(path);
        other = fu::db::Session::open(path);
        other->execute(
            "CREATE TABLE Divisions (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [Division ID] TEXT(4), "
            "Description TEXT(30), Notes MEMO, Active BOOLEAN, [Date Created] DATETIME, "
            "Budget CURRENCY, Photo LONGBINARY)");
        other->execute(
            "CREATE TABLE Vehicles (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [Asset ID] TEXT(10), "
            "[Division ID] TEXT(4), Description TEXT(30))");
        // Three divisions, each with a notes text built from its name and the same active flag,
        // creation date and budget.
        for (const auto& [code, name] : {std::pair{"RD", "Roads"}, {"PK", "Parks"}, {"WT", "Water"}}) {
            other->execute(
                "INSERT INTO Divisions ([Division ID], Description, Notes, Active, [Date Created], Budget) "
                "VALUES (?, ?, ?, TRUE, #3/4/2026#, 1250.5)",
                {code, name, std::string("Notes of ") + name});
        }
        // Vehicle A1 belongs to an existing division, A2 to a code with no division row, and A3 to
        // none: its empty code is stored as Null.
        for (const auto& [asset, division] : {std::pair{"A1", "RD"}, {"A2", "ZZ"}, {"A3", ""}}) {
            other->execute("INSERT INTO Vehicles ([Asset ID], [Division ID], Description) VALUES (?, ?, ?)",
                           {asset, std::string(division).empty() ? fu::db::Variant() : fu::db::Variant(division),
                            std::string("Truck ") + asset});
        }
    }
    // The second session is closed before the base fixture's teardown runs.
    void TearDown() override {
        other.reset();
        FormsTest::TearDown();
    }

    // A Jet OLE DB connection string to the test database, opened in Share Deny None mode so the
    // second session can use the file at the same time.
    std::string connect() const {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path +
               ";Mode=Share Deny None;Persist Security Info=False";
    }
    // Set up as the list windows set up their data control.
    void configure(AdoDataControl* c, const std::string& source, int location, long cache) {
        c->setCacheSize(cache);
        c->setCursorLocation(location);
        c->setCursorType(fu::ado::adOpenKeyset);
        c->setCommandTimeout(15);
        c->setCommandType(fu::ado::adCmdText);
        c->setConnectionTimeout(2);
        c->setConnectionString(connect());
        c->setMode(adModeShareDenyNone);
        c->setRecordSource(source);
    }
    // A value as another workstation reads it now.
    fu::db::Variant stored(const std::string& sql) {
        auto c = other->query(sql, {}, fu::db::CursorKind::Snapshot);
        auto r = c.row(0);
        return r ? (*r)[0] : fu::db::Variant();
    }

    std::string path;
    std::unique_ptr<fu::db::Session> other;
};

}  // namespace fu::forms::test
