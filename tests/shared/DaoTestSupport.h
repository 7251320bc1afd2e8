#pragma once

#include <memory>
#include <string>

#include "HelperProcess.h"
#include "SharedTestSupport.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"

namespace shared_test {

// A small database of the program's shape: Divisions (AutoNumber ID, code, text,
// audit fields) with three rows, and Vehicles referring to a division.
std::string makeDivisionsDatabase(const std::string& path, int rows = 3);

// The number of rows of a table, read through a session of its own.
long rowCount(const std::string& path, const std::string& table);

// Commands of the "dao holder" helper process (another workstation):
//   open PATH | openx PATH   shared or exclusive open -> "ok" or "error N"
//   edit TABLE ID            takes the row's lock (Edit) -> "ok" or "error N"
//   release                  gives the row's lock back (CancelUpdate) -> "ok"
//   close                    closes the database -> "ok"
//   count TABLE              rows of the table -> the number
//   exists TABLE ID          "yes" or "no"
//   become UID GID           goes on as another operating-system user -> "ok"
//   retry PATH               the program's open (OpenDatabaseRetry): "opened" or "not opened",
//                            ", repaired" or ", no repair", then " | " and each box shown
//                            (its line breaks as "~")
extern const bool daoHolderRegistered;

class DaoSharedTest : public SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        TollbrakenGlobals::DataPath = dataDir().string() + "/";
        TollbrakenGlobals::SystemDataPath = dataDir().string() + "/system/";
        TollbrakenGlobals::DBUserID = "Admin";
        TollbrakenGlobals::IsAccessDB = true;
        TollbrakenGlobals::CurrentUserName = "ann";
        path = makeDivisionsDatabase(dataPath("KD.MDB"));
        TollbrakenGlobals::MainDBPath = path;
        TollbrakenGlobals::MainConnect =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False";
    }
    std::string path;
};

}  // namespace shared_test
