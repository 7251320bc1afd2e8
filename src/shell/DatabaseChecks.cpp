/*
 * Compares the main database's schema and version stamp with the running program at start-up and
 * brings the data up to date. RunDatabaseChecks opens the database several times, closing it
 * between steps. The first pass adds the version fields when they are missing, and the second
 * reads the stored version and file format. It stops when the stored version is newer and converts
 * old-format files with the user's consent. When the versions differ, it runs the schema checks in
 * a fixed order. The CheckRun carries the status label, the window, the backup flag and
 * ChangeSkipped, which is read before the stamp is written.
 */
#include "shell/DatabaseChecks.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Engine.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/ProgramWork.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/LockWait.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/DataInitialization.h"

using namespace fu::forms;
namespace TG = TollbrakenGlobals;

namespace DatabaseChecks {
namespace {

std::string updateCaption() { return programTitle() + " Data Base Update"; }

void showStatus(fu::forms::Label& label, const std::string& text) {
    label.setCaption(text);
    label.repaint();
}

short storedNumber(fu::dao::Recordset& rs, const char* field) {
    const fu::db::Variant v = rs.Fields(field).Value();
    // A Null field reads as 0: a Parameters row without its numbers gives stored 0.0.0, which
    // differs from any nonzero program version, so the checks run.
    return v.isNull() ? short{0} : static_cast<short>(v.toLong());
}

// The plain-copy fallback: the copy (one committed state of the source) is written under
// a name of its own beside the target and takes the target's name, whatever is there,
// the engine's way.
void plainCopy(const std::string& source, const std::string& target) {
    // The copy is written first to the target name plus .part, for example Copy of KD.mdb.part, so
    // a failed copy never sits under the backup's own name.
    const std::string work = fu::sys::resolveFileName(fu::sys::nativePath(target + ".part"));
    fu::sys::copyFile(source, work);
    try {
        fu::db::replaceDatabaseFile(work, fu::sys::resolveFileName(fu::sys::nativePath(target)));
    } catch (...) {
        std::error_code ec;
        // The part file is removed with errors ignored through ec, and the original exception is
        // rethrown to the caller.
        std::filesystem::remove(work, ec);
        throw;
    }
}

// Whether the backup of this click is there, making it when not; a click whose change
// goes without a backup leaves the version unstamped.
bool ensureBackup(CheckRun& run) {
    // A copy is tried only while no backup is held, so after one success later changes reuse it,
    // and a failed attempt is tried again at the next change.
    if (!run.BackupMade) run.BackupMade = MakeBackupCopy(run.window);
    // A change refused for want of a backup marks the run, and RunDatabaseChecks then leaves the
    // version stamp unwritten.
    if (!run.BackupMade) run.ChangeSkipped = true;
    return run.BackupMade;
}

bool openMain(GenericTools::DaoObjects& objects) {
    return GenericDAO::OpenDatabaseRetry(TG::MainDBPath, false, objects);
}

// Edits the one row of [Parameters] with `set`, saying `refused` when the row cannot be
// taken for editing; a missing row is a message of its own.
void editParameters(const std::string& refused, const std::function<void(fu::dao::Recordset&)>& set) {
    GenericTools::DaoObjects objects;
    if (!openMain(objects)) return;
    auto& rs = objects.rs;
    rs = objects.db->OpenRecordset("SELECT * FROM [Parameters] WHERE [ID] = 1", fu::dao::dbOpenDynaset);
    if (rs->Eof()) {
        MsgBox("Cannot find parameters. This should never happen.", MbCritical);
        return;
    }
    int err = 0;
    GenericDAO::DaoEditPrompt(*rs, err);
    // A nonzero err means the row could not be taken for editing; the refused message is shown and
    // set never runs.
    if (err != 0) {
        MsgBox(refused, MbCritical);
        return;
    }
    set(*rs);
    GenericDAO::DaoUpdate(*rs);
}

}  // namespace

bool IsNewerThanProgram(const Version& s, const Version& p) {
    // The parts are compared from most significant down: stored 2.1.0 against program 2.0.9 is
    // newer because minor 1 beats 0, whatever the revisions are.
    if (s.major != p.major) return s.major > p.major;
    if (s.minor != p.minor) return s.minor > p.minor;
    return s.revision > p.revision;
}

bool DiffersFromProgram(const Version& s, const Version& p) {
    // Any difference counts. RunDatabaseChecks rejects newer stamps first, so by then a difference
    // means the data lag behind the program.
    return s.major != p.major || s.minor != p.minor || s.revision != p.revision;
}

bool MakeBackupCopy(fu::forms::Form& /*Window*/) {
    SharedHooks::WaitMessage wait(updateCaption(), "Creating 'Copy of KD.MDB' for backup. Please wait...");
    HourglassScope pointer;
    const std::string source = TG::DataPath + "KD.mdb";
    const std::string target = TG::DataPath + "Copy of KD.mdb";
    int code = 0;
    for (;;) {
        try {
            code = fu::sys::shellFileCopy(source, target);
            break;
        } catch (const fu::sys::RuntimeError& e) {
            // Error 70 gets the in-use prompt: OK loops back to the copy, and Cancel ends the
            // program. Any other error ends it after the message.
            if (e.number() == 70) {
                if (MsgBox("File cannot be copied because it is in use.\nMake sure everyone has exited Fleet Upkeep "
                           "then press OK or press Cancel to exit.",
                           MbOKCancel | MbCritical) == IdOK)
                    continue;
                End();
            }
            MsgBox("Error #" + std::to_string(e.number()) + " while trying to copy.\n" + e.description() +
                       "\nContact your System Administrator should this continue.\nTerminating application.",
                   MbCritical);
            End();
        }
    }
    // A Done result from the shell copy is success. Cancelled reports and returns false, and any
    // other code offers the plain copy, whose declining also returns false.
    if (code == fu::sys::FileOpResult::Done) return true;
    if (code == fu::sys::FileOpResult::Cancelled) {
        MsgBox("Copy of " + source + " to " + target + " cancelled.", MbInformation);
        return false;
    }
    if (MsgBox("Copy failed with a code of " + std::to_string(code) + ". Press OK to do it the old fashioned way.",
               MbOKCancel | MbInformation) != IdOK)
        return false;
    plainCopy(source, target);
    return true;
}

void AddVersionFields(fu::dao::TableDef& Td) {
    SharedHooks::WaitMessage wait(updateCaption(), "Adding Version Fields to [Parameters]. Please wait...");
    // All four fields are added to the table definition before the row is edited, so the edit
    // below can write them.
    GenericDAO::AddField(Td, "Major Version Number", fu::dao::dbInteger);
    GenericDAO::AddField(Td, "Minor Version Number", fu::dao::dbInteger);
    GenericDAO::AddField(Td, "Revision Number", fu::dao::dbInteger);
    GenericDAO::AddField(Td, "Data Initialized", fu::dao::dbBoolean);

    editParameters("Could not initialize DB Version in Parameters.", [](fu::dao::Recordset& rs) {
        // A database that gets these fields only now is marked as initialised, so
        // CheckDataInitialized will not offer to clear it.
        rs.Fields("Data Initialized") = true;
        // The stamp 0.0.0 differs from any nonzero program version, so the schema checks run in
        // the same start-up.
        rs.Fields("Major Version Number") = 0;
        rs.Fields("Minor Version Number") = 0;
        rs.Fields("Revision Number") = 0;
    });
    Sleep(1000);
}

void WriteVersionNumbers(const Version& program) {
    editParameters("Could not update DB Version in Parameters.", [&](fu::dao::Recordset& rs) {
        rs.Fields("Major Version Number") = static_cast<int>(program.major);
        rs.Fields("Minor Version Number") = static_cast<int>(program.minor);
        rs.Fields("Revision Number") = static_cast<int>(program.revision);
    });
}

void RetryWhileTableInUse(const std::function<void()>& operation) {
    // failures counts waits since the last message; any error other than 3262 leaves the loop
    // through End.
    int failures = 0;
    for (;;) {
        try {
            operation();
            return;
        } catch (const fu::sys::RuntimeError& e) {
            if (e.number() == 3262) {
                // A table held by another window of this program would never come free
                // while this loop runs on the user interface: report it once and stop.
                if (LockWait::HeldByThisProgram(e)) {
                    MsgBox(LockWait::kOwnLockMessage, MbExclamation);
                    throw ChecksAbandoned();
                }
                Sleep(1000);
                // Each retry waits one second. The tenth failed wait shows the message, and the
                // reset then allows ten more waits before it shows again; the answer is not read.
                if (++failures > 9) {
                    MsgBox(e.description() + "\r\n\rHave them exit the application then click OK.",
                           MbOKCancel | MbCritical);
                    failures = 0;
                }
                continue;
            }
            MsgBox("Error #" + std::to_string(e.number()) + " encountered.\r\n\r" + e.description() +
                       "\r\n\rCannot continue. Try again later after everyone exits the application.\rContact your "
                       "System Administrator if this error continues.",
                   MbOKOnly);
            End();
        }
    }
}

bool RunDatabaseChecks(fu::forms::Label& lblStatus, fu::forms::Form& window, bool& BackupMade, const Version& program) {
    // The checks and upgrades hold the main database exclusively and copy it: a late notice
    // waits for their end rather than hold them up.
    fu::sys::ProgramWork checks;
    // The flag is cleared first, so the caller sees only a backup made during this run.
    BackupMade = false;
    CheckRun run{lblStatus, window, BackupMade};
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    try {
        // Version fields of the settings row.
        bool hasVersion = false;
        {
            HourglassScope pointer;
            showStatus(lblStatus, "Checking for [Major Version Number] Field in Parameters");
            if (!openMain(objects)) return false;
            // The table counts as having version fields when Major Version Number exists; the
            // other three fields are not checked.
            hasVersion = GenericDAO::FieldExists(*db->TableDefs()["Parameters"], "Major Version Number");
        }
        // The fields are added only once a backup exists, on the database still open from the
        // check above; it is closed right after.
        if (!hasVersion && ensureBackup(run)) AddVersionFields(*db->TableDefs()["Parameters"]);
        objects.Close();

        // The stamp and the file format.
        if (!openMain(objects)) return false;
        rs = db->OpenRecordset("SELECT * FROM [Parameters] WHERE [ID] = 1", fu::dao::dbOpenDynaset);
        if (rs->Eof()) {
            MsgBox("Cannot find parameters. This should never happen.", MbCritical);
            return false;
        }
        const Version stored{storedNumber(*rs, "Major Version Number"), storedNumber(*rs, "Minor Version Number"),
                             storedNumber(*rs, "Revision Number")};
        // A file whose engine reports version 2.0 is treated as the old format that needs
        // conversion.
        const bool oldFormat = db->Version() == "2.0";
        objects.Close();

        if (IsNewerThanProgram(stored, program)) {
            MsgBox(
                "The version of the program you are running is out of date. Contact your System Administrator "
                "for an update.",
                MbCritical);
            // When the stamp is newer, nothing has been changed and the run stops.
            return false;
        }

        if (oldFormat) {
            if (MsgBox("Your Access databases must be upgraded from an older version of Access. \r\rWARNING: If you "
                       "allow this program to convert it for you, and you have added your own Macros, Queries, or "
                       "Reports, they will be lost!\r\rConvert the data now?",
                       MbYesNo) != IdYes) {
                MsgBox("You will need to use Access to convert the following files:\r\r" + TG::MainDBPath + "\r" +
                           TG::UsersDBPath + "\r" + TG::QueriesDBPath + "\r",
                       MbCritical);
                return false;
            }
            // All four databases are converted by base name in DataPath, with progress shown on
            // lblStatus, before any schema check runs on them.
            for (const char* name : {"KD", "KD_USERS", "KD_SANDS", "KD_lists"})
                GenericDAO::CopyConvertDatabase(name, TG::DataPath, lblStatus, window);
        }

        if (DiffersFromProgram(stored, program)) {
            // The checks run in this fixed order, and the first that fails ends the run with false
            // and the stamp unwritten.
            if (!CheckTypeIdField(run)) return false;
            if (!CheckMaintenancePerformed(run)) return false;
            if (!CheckInServiceAndCosts(run)) return false;
            if (!CheckOilFieldTypes(run)) return false;
            if (!CheckPostingColumns(run)) return false;
            if (!CheckOdometerIndexes(run)) return false;
            if (!CheckReportViews(run)) return false;
            // A change that went without its backup, or failed, is tried again at the
            // next start: the stamp would otherwise claim a schema the file lacks.
            if (!run.ChangeSkipped) WriteVersionNumbers(program);
        }

        // The first-run question comes after the schema work, so the Data Initialized field
        // already exists; a set SkipDataInitCheck leaves it out.
        if (!TG::SkipDataInitCheck) KDGlobals::CheckDataInitialized();
        return true;
    } catch (const ChecksAbandoned&) {
        objects.Close();
        // A check may have left the wait window open when it gave up, so it is closed here along
        // with the database.
        SharedHooks::waitWindow().close();
        setScreenPointer(PointerDefault);
        return false;
    } catch (const fu::sys::RuntimeError& e) {
        objects.Close();
        setScreenPointer(PointerDefault);
        // The engine error is reported once, here, after the database has been closed and the
        // pointer restored.
        GenericTools::ReportError(e);
        return false;
    }
}

}  // namespace DatabaseChecks
