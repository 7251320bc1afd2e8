// The holders of the database objects a procedure opens: whichever way the procedure
// ends, its recordset, database and workspace (or recordset and connection) are closed,
// so the row it was editing is free for the next workstation and no workspace is left
// behind in the engine.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "DaoTestSupport.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/ado/Recordset.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

// Works on the database at path through the DAO engine. rowIsFree is the probe each test uses to
// see whether a row lock is still held.
class ObjectHolders : public DaoSharedTest {
protected:
    // Whether a session of its own can take the lock of the division with this ID.
    bool rowIsFree(long id) {
        // A separate workspace acts as another workstation. Its Edit throws a RuntimeError when
        // someone else holds the row, which is read as not free.
        auto ws = fu::dao::DBEngine().CreateWorkspace("probe", "Admin", "");
        auto db = ws->OpenDatabase(path, false, false);
        auto rs =
            db->OpenRecordset("SELECT * FROM [Divisions] WHERE ID = " + std::to_string(id), fu::dao::dbOpenDynaset);
        bool free = true;
        try {
            rs->Edit();
            // Cancelling at once keeps the probe from holding the lock itself, and closing its
            // workspace leaves the engine's workspace count as it was.
            rs->CancelUpdate();
        } catch (const fu::sys::RuntimeError&) {
            free = false;
        }
        ws->Close();
        return free;
    }
};

TEST_F(ObjectHolders, DaoObjectsCloseRecordsetDatabaseAndWorkspaceWhenTheProcedureThrows) {
    // Counted before the holder exists, so the final check sees whether its workspace was removed
    // from the engine.
    const int workspaces = fu::dao::DBEngine().WorkspaceCount();
    // Kept outside the try so the objects outlive the holder, and their state can be read after
    // the throw has ended its scope.
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    std::shared_ptr<fu::dao::Recordset> rs;
    try {
        GenericTools::DaoObjects objects;
        // A local copy is handed over, so the fixture's path is untouched by whatever the opener
        // does with it.
        std::string dbPath = path;
        ASSERT_TRUE(GenericDAO::OpenDatabaseRetry(dbPath, false, "Admin", "", objects.ws, objects.db));
        objects.rs = objects.db->OpenRecordset("SELECT * FROM [Divisions] WHERE ID = 1", fu::dao::dbOpenDynaset);
        objects.rs->Edit();
        ws = objects.ws;
        db = objects.db;
        rs = objects.rs;
        ASSERT_FALSE(rowIsFree(1)) << "the edit holds the row while the procedure runs";
        throw std::runtime_error("the procedure fails half way");
    } catch (const std::runtime_error&) {
    }
    // By this point the holder's destructor has run, as the exception left the try block.
    EXPECT_FALSE(rs->isOpen());
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(ws->isOpen());
    EXPECT_EQ(fu::dao::DBEngine().WorkspaceCount(), workspaces) << "no workspace is left in the engine";
    EXPECT_TRUE(rowIsFree(1));
}

TEST_F(ObjectHolders, DaoObjectsCloseSoonerOnRequestAndCanBeFilledAgain) {
    GenericTools::DaoObjects objects;
    std::string dbPath = path;
    ASSERT_TRUE(GenericDAO::OpenDatabaseRetry(dbPath, false, "Admin", "", objects.ws, objects.db));
    objects.rs = objects.db->OpenRecordset("SELECT * FROM [Divisions] WHERE ID = 2", fu::dao::dbOpenDynaset);
    objects.rs->Edit();
    auto db = objects.db;
    // Close releases the objects before the scope ends and resets all three pointers. The held
    // copy of db is then the only way left to check that the database closed.
    objects.Close();
    EXPECT_EQ(objects.rs, nullptr);
    EXPECT_EQ(objects.db, nullptr);
    EXPECT_EQ(objects.ws, nullptr);
    EXPECT_FALSE(db->isOpen());
    EXPECT_TRUE(rowIsFree(2));
    // Filled again, it closes again when it goes.
    ASSERT_TRUE(GenericDAO::OpenDatabaseRetry(dbPath, true, "Admin", "", objects.ws, objects.db));
    EXPECT_TRUE(objects.db->isOpen());
}

TEST_F(ObjectHolders, AdoObjectsCloseRecordsetAndConnectionWhenTheProcedureThrows) {
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    try {
        GenericTools::AdoObjects objects;
        objects.conn = std::make_shared<fu::ado::Connection>();
        objects.conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
        objects.rs = std::make_shared<fu::ado::Recordset>();
        objects.rs->Open("SELECT * FROM [Divisions] WHERE ID = 3", objects.conn, fu::ado::adOpenKeyset,
                         fu::ado::adLockPessimistic);
        // With a pessimistic lock, the pending field change holds the row even though Update is
        // never called.
        objects.rs->Fields("Description").setValue(fu::db::Variant("changed, never saved"));
        conn = objects.conn;
        rs = objects.rs;
        ASSERT_FALSE(rowIsFree(3)) << "the pending change holds the row while the procedure runs";
        throw std::runtime_error("the procedure fails half way");
    } catch (const std::runtime_error&) {
    }
    // Unwinding closed both objects, which also released the row the pending change held.
    EXPECT_EQ(rs->State(), fu::ado::adStateClosed);
    EXPECT_EQ(conn->State(), fu::ado::adStateClosed);
    EXPECT_TRUE(rowIsFree(3));
}

}  // namespace
}  // namespace shared_test
