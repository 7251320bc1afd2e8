/*
 * Opens a database through a new, separately named workspace and retries according to the error
 * number. If the data file cannot be found, the user is asked to locate it and the path is
 * rebuilt. A corrupt file gets one repair. A file held elsewhere is waited on in 5-second steps,
 * with a question whenever the waiting goes on too long. Any other error ends the program. DbPath
 * is both read and written, so a located file changes the caller's path. Every give-up path closes
 * the workspace, and on success Ws and Db stay open for the caller to close.
 */
#include "platform/db/Errors.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/system/FileNames.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/ProductCode.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace GenericDAO {
namespace {

using namespace fu::forms;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Shows two critical boxes in turn: first the path with advice to contact the administrator, then
// the number with notice of termination. Terminating is left to the caller.
void reportOpenFailure(const std::string& dbPath, long number, const std::string& description) {
    const std::string n = std::to_string(number);
    MsgBox("Error # " + n + " while opening " + dbPath + " data base.\n" + description +
               "\n\nContact your Systems Administrator with the error number shown here.",
           MbCritical);
    MsgBox("Error #" + n + " occurred during open\n" + description + "\nApplication terminated.", MbCritical);
}

}  // namespace

// Keeps only what follows the last separator, unless that separator is the final character. For
// example, "C:\data\KD.mdb" gives "KD.mdb", "a\b\" gives "b\", and "" stays "". The size-1 test
// never runs on an empty name, because i == size matches first.
std::string DataFileNameOf(const std::string& path) {
    std::string name = path;
    for (;;) {
        std::size_t i = 0;
        while (i < name.size() && !isSeparator(name[i])) ++i;
        if (i == name.size() || i == name.size() - 1) return name;
        name.erase(0, i + 1);
    }
}

std::string RebuiltDataFilePath(const std::string& fileName) {
    const std::string code = KDGlobals::ProductCode;
    // A name that begins with the product code belongs under DataPath, and any other name belongs
    // under SystemDataPath. For a name shorter than the code, compare sees fewer characters and
    // does not match.
    if (fileName.compare(0, code.size(), code) == 0) return TollbrakenGlobals::DataPath + fileName;
    return TollbrakenGlobals::SystemDataPath + fileName;
}

bool OpenDatabaseRetry(std::string& DbPath, bool ReadOnly, const std::string& UserName, const std::string& Password,
                       std::shared_ptr<fu::dao::Workspace>& Ws, std::shared_ptr<fu::dao::Database>& Db,
                       bool Exclusive) {
    // The program is ending after a fatal failure: a caller that carries on opens
    // nothing and reports nothing more.
    if (fu::forms::Forms::closingDown()) return false;
    // The counter makes each workspace name distinct. On the third open the name is the program
    // name followed by "3".
    ++WorkspaceCounter;
    try {
        Ws = fu::dao::DBEngine().CreateWorkspace(fu::sys::programName() + std::to_string(WorkspaceCounter), UserName,
                                                 Password, fu::dao::dbUseJet);
    } catch (const fu::sys::RuntimeError& e) {
        reportOpenFailure(DbPath, e.number(), e.description());
        GenericTools::CloseObject(Ws);
        GenericTools::TerminateApplication();
        return false;
    }

    int inUseTries = 0;
    bool repaired = false;
    for (;;) {
        long err = 0;
        std::string description;
        try {
            Db = Ws->OpenDatabase(fu::sys::nativePath(DbPath), Exclusive, ReadOnly);
        } catch (const fu::sys::RuntimeError& e) {
            err = e.number();
            description = e.description();
        }
        // Success leaves Ws and Db open, and both are then owned by the caller.
        if (err == 0) return true;

        // The user may place the file, which is then opened from the rebuilt path on the next
        // pass.
        if (err == 3024 || err == 3044) {
            const std::string fileName = DataFileNameOf(DbPath);
            setScreenPointer(PointerHourglass);
            const bool located = SharedHooks::LocateDataFile(fileName);
            setScreenPointer(PointerDefault);
            if (!located) {
                // The user cancelled: the data must be set up first, so the open gives up
                // instead of bringing the same window back for ever.
                GenericTools::CloseObject(Ws);
                return false;
            }
            DbPath = RebuiltDataFilePath(fileName);
            continue;
        }
        if (err == 3343 && !repaired) {
            {
                // The inner block closes the wait message before the retry starts.
                SharedHooks::WaitMessage wait(programTitle() + " Data Base Repair",
                                              DbPath + " is corrupt. Repair in progress. Please wait...");
                RepairDb(std::string(DbPath));
            }
            // One repair per open: a file that is still unreadable ends as any other error.
            repaired = true;
            // A repair that failed has ended the program itself.
            if (fu::forms::Forms::closingDown()) {
                GenericTools::CloseObject(Ws);
                return false;
            }
            continue;
        }
        if (err == 3045 || err == 3050 || err == 3356) {
            // A box appears only when the counter is already 11, which is after eleven 5-second
            // waits, about 55 seconds. Answering Yes resets the counter, so the next box comes
            // after another eleven waits.
            if (inUseTries > 10) {
                const int answer = MsgBox(DbPath +
                                              " is in use by another user or application. Answering No will "
                                              "terminate the application.\n\nContinue waiting?",
                                          MbYesNo);
                if (answer == IdNo) {
                    GenericTools::CloseObject(Ws);
                    End();
                }
                inUseTries = 0;
            }
            setScreenPointer(PointerHourglass);
            Sleep(5000);
            setScreenPointer(PointerDefault);
            ++inUseTries;
            continue;
        }
        // Any number not handled above ends the open and the program, after both boxes.
        reportOpenFailure(DbPath, err, description);
        GenericTools::CloseObject(Ws);
        GenericTools::TerminateApplication();
        return false;
    }
}

bool OpenDatabaseRetry(std::string& DbPath, bool ReadOnly, GenericTools::DaoObjects& Objects) {
    // Opens with the global user and password into the holder's workspace and database. Exclusive
    // keeps its declared default. The holder's destructor closes what opened.
    return OpenDatabaseRetry(DbPath, ReadOnly, TollbrakenGlobals::DBUserID, TollbrakenGlobals::DBPassword, Objects.ws,
                             Objects.db);
}

}  // namespace GenericDAO
