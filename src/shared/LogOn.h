#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/system/RuntimeError.h"

// The rules of logging on, without a window: what the run is prepared with, who may log on
// at which workstation, and what a successful log-on leaves in the program-wide state. The
// login window (TBLogon) asks these and keeps its messages, questions and focus.
namespace LogOn {

// The most characters (not bytes) of a workstation name.
inline constexpr std::size_t kMaxWorkstationName = 20;

// A run before its log-on: every database is opened with the engine's default account
// ("Admin", no password), nobody is logged on, and the start-up's data checks wait until
// the log-on has its data location.
void Begin();

// The suite's system folder was once kept under the product's name as well. The suite's
// value wins and the product's copies go; when both were set and differed, the two
// folders (the suite's kept, the product's dropped) for the user to be told.
struct TwoSystemFolders {
    std::string kept;
    std::string dropped;
};
std::optional<TwoSystemFolders> MoveLegacySystemFolder(const std::string& productCode);

// The data location of the run: the laptop's when the settings say this computer is a
// laptop, the normal one otherwise. False when the user cancelled the data-location
// window (the log-on cannot go on).
bool LocateData(const std::string& productCode);

// The user name the window offers: the one known already in this run, none for nobody or
// "UnknownUser".
std::string RememberedUserName();

// This computer's workstation name as stored ("" for none); whether a typed one fits; and
// keeping a typed one.
std::string StoredWorkstationName();
bool WorkstationNameFits(const std::string& name);
void StoreWorkstationName(const std::string& name);

// The run is prepared: this workstation's name is the program's, the product counts as
// set up on this computer, and the start-up's data checks may run.
void Prepared(const std::string& workstationName);

// A connection string as it may be shown: the value of any password entry left out.
std::string WithoutPassword(const std::string& connect);

// What the users database says of a log-on.
enum class Verdict {
    LoggedOn,
    NoConnection,        // the users database could not be opened (reported where the open reports)
    UnknownUser,         // no user of that name, in any case
    WrongPassword,       // the password does not match the user's
    UserRefused,         // the user is not allowed to log on (a Null right counts as No)
    WorkstationRefused,  // the workstation is not on file, not active or not allowed
    Failed,              // the database failed on the way (error)
};

// The user as stored, once name and password were right and the user allowed.
struct User {
    std::string name;
    long id = 0;
    bool administrator = false;
};

struct Result {
    Verdict verdict = Verdict::Failed;
    std::optional<User> user;                    // set from the workstation's check on, whatever its verdict
    long workstationId = 0;                      // set when LoggedOn
    std::optional<fu::sys::RuntimeError> error;  // set when Failed
};

// Checks a user name (any case), password and workstation name (any case) against the
// users database of the program's users connection, on a connection of its own, closed
// before it returns. The names reach the statements only as parameters. Changes nothing.
Result Check(const std::string& userName, const std::string& password, const std::string& workstationName);

// The program-wide state of the user the check accepted (name as stored, ID, administrator
// right); a successful check also takes the workstation's ID and the run counts as logged on.
void TakeUser(const User& user);
void Accept(const Result& result);

}  // namespace LogOn
