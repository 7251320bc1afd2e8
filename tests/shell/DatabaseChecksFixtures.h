#pragma once

#include <QCoreApplication>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HelperProcess.h"
#include "TestEnvironment.h"
#include "platform/db/Variant.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/FileOperationUi.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace checks_test {

// What an old main database lacks, or has in its old form.
struct OldShape {
    bool versionFields = true;  // Parameters has the version fields and Data Initialized
    bool internalFuel = true;   // Parameters has Internal_Fuel_Available
    bool typeId = true;         // Maintenance Transactions has Type_ID
    bool typeIdIndexes = true;  // ... and its named indexes
    bool typeIdDefault = true;  // ... and its default 0
    bool maintenancePerformed = true;
    bool inService = true;       // Vehicles has No_Longer_In_Service
    bool singleOil = true;       // the two oil columns are Single (else 16-bit integer)
    bool postedFuelType = true;  // Maintenance Transactions records the fuel type it was posted under
};

// Builds a main database "KD.MDB" of the given shape (the current one by default) with
// the engine's schema calls, plus every table the first-run clearing empties.
void buildMainDatabase(const std::string& path, const OldShape& shape = {});
// The users and queries databases with the tables the clearing empties and keeps.
void buildUsersDatabase(const std::string& path);
void buildQueriesDatabase(const std::string& path);

// Runs SQL on a database through a session of its own.
void exec(const std::string& path, const std::string& sql, const std::vector<fu::db::Variant>& params = {});
// One value of the first row of a query ("" for Null, else the text form).
std::string scalar(const std::string& path, const std::string& sql);
long rowCount(const std::string& path, const std::string& table);

// Tables with their columns (name -> DAO type) and named indexes (name -> fields and
// primary/unique/required flags), for comparing two schemas.
std::map<std::string, std::string> schemaOf(const std::string& path);
bool hasField(const std::string& path, const std::string& table, const std::string& field);
int fieldType(const std::string& path, const std::string& table, const std::string& field);

// Helper process commands ("workstation" mode): open PATH, edit TABLE ID, release,
// close.
extern const bool workstationRegistered;

// The file operations' questions answered by script, with the questions recorded.
struct ScriptedFileUi final : fu::sys::FileOperationUi {
    bool answer = true;
    std::vector<std::string> questions;
    // Called at each progress step of a copy when set.
    std::function<void()> onProgress;
    bool askYesNo(const std::string&, const std::string& q) override {
        questions.push_back(q);
        return answer;
    }
    std::unique_ptr<fu::sys::ProgressWindow> openProgress(const std::string&, const std::string&) override {
        struct Progress final : fu::sys::ProgressWindow {
            std::function<void()> fn;
            bool update(std::int64_t, std::int64_t) override {
                fn();
                return true;
            }
        };
        if (!onProgress) return nullptr;
        auto p = std::make_unique<Progress>();
        p->fn = onProgress;
        return p;
    }
};

// The wait window's captions and texts, recorded.
struct RecordingWait final : SharedHooks::WaitWindow {
    std::vector<std::string> log;
    void show(const std::string& c, const std::string& t) override { log.push_back(c + " | " + t); }
    void close() override { log.push_back("close"); }
};

// A bare window with a status label, standing for the start-up window.
class StatusWindow : public fu::forms::Form {
public:
    StatusWindow();
    fu::forms::Label* lblStatus;
    std::vector<std::string> statusLog;
};

class ChecksTest : public fu::test::FuTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs one OK click's checks on the window; the status texts are recorded.
    bool runChecks();
    std::string mainPath() const { return dataPath("KD.MDB"); }

    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    std::shared_ptr<ScriptedFileUi> fileUi;
    std::shared_ptr<RecordingWait> wait;
    std::unique_ptr<StatusWindow> window;
    bool backupMade = false;
    int ends = 0;
};

}  // namespace checks_test
