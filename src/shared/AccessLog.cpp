#include "shared/AccessLog.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/db/ado/Ado.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/system/Clock.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace TollbrakenGlobals {
namespace {

using namespace fu::forms;

// How deep FormUnloading runs inside itself: the windows it unloads, and the wait
// window of the log-off, report their own Unload while the first closing window is
// still being handled, and must neither log off nor look for hidden windows again.
int unloadingDepth = 0;

struct DepthGuard {
    DepthGuard() { ++unloadingDepth; }
    ~DepthGuard() { --unloadingDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

bool loggingOff = false;

std::string notFound() {
    return "User #" + std::to_string(CurrentUserID) + " cannot be found in Application User List.";
}

}  // namespace

void WriteAccessLog() {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    auto& rs = objects.rs;
    try {
        if (!GenericADO::OpenConnection(conn, UsersConnect, false)) return;
        rs = std::make_shared<fu::ado::Recordset>();
        rs->Open("SELECT * FROM [Access Log] WHERE [ID] = -1", conn, fu::ado::adOpenDynamic,
                 fu::ado::adLockPessimistic);
        if (GenericADO::AdoInsertWithId("Access", *conn, rs, "Access Log", 0)) {
            (*rs)["User ID"] = fu::db::Variant(CurrentUserID);
            (*rs)["Computer ID"] = fu::db::Variant(CurrentWorkstationID);
            (*rs)["Time In"] = fu::db::Variant(Now());
            // The AutoNumber is known from AddNew on; it is kept only once the row is saved.
            const long id = static_cast<long>((*rs)["ID"].Value().toLong());
            if (GenericADO::AdoUpdate(*rs, false, IsAccessDB)) AccessLogID = id;
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void LogOff() {
    if (loggingOff) return;
    loggingOff = true;
    {
        // The log-off's pause is counted from its start: showing the message, stamping the
        // row and closing the users database (synced writes, slow on a busy disk) are done
        // inside it rather than added to it.
        const long long started = fu::sys::clock().steadyMilliseconds();
        SharedHooks::WaitMessage wait("Tollbraken for Windows", "Logging Off...");
        bool pause = false;
        GenericTools::AdoObjects objects;
        auto& conn = objects.conn;
        auto& rs = objects.rs;
        try {
            if (GenericADO::OpenConnection(conn, UsersConnect, false)) {
                rs = std::make_shared<fu::ado::Recordset>();
                // This run's own row: with the same user logged on at two workstations,
                // each stamps the row of its own log-on.
                rs->Open("SELECT * FROM [Access Log] WHERE [ID] = ?", conn, fu::ado::adOpenKeyset,
                         fu::ado::adLockPessimistic, fu::ado::adOptionUnspecified, {fu::db::Variant(AccessLogID)});
                if (rs->Eof()) {
                    MsgBox(notFound() + "\nAt beginning of access log.", MbCritical);
                } else if ((*rs)["Time Out"].Value().isNull()) {
                    (*rs)["Time Out"] = fu::db::Variant(Now());
                    GenericADO::AdoUpdate(*rs, false, IsAccessDB);
                    pause = true;
                } else {
                    MsgBox(notFound(), MbCritical);
                }
            }
        } catch (const fu::sys::RuntimeError& e) {
            GenericTools::ReportError(e);
        }
        objects.Close();
        // The pause is for reading the message; a program closing down after a failure
        // opens no window, so there is none to read.
        if (pause && !Forms::closingDown()) {
            const long long spent = fu::sys::clock().steadyMilliseconds() - started;
            Sleep(static_cast<int>(std::clamp(2000 - spent, 0LL, 2000LL)));
        }
        HelpInitialized = false;
    }
    // Logged off: the log-on row is stamped once, whatever closes afterwards.
    LoggedIn = false;
    loggingOff = false;
}

void FormUnloading(Form& Form, bool ForceLogOff) {
    // A window unloaded inside another's unload (the log-off's wait window) adds no pause
    // of its own: leaving the program takes the log-off's pause and the last window's.
    if (unloadingDepth > 0) return;
    Sleep(100);
    DepthGuard guard;

    std::vector<QPointer<fu::forms::Form>> others;
    for (fu::forms::Form* f : Forms::loaded())
        if (f != &Form) others.emplace_back(f);

    if (others.empty()) {
        if (LoggedIn) LogOff();
        return;
    }
    std::vector<QPointer<fu::forms::Form>> hidden;
    for (const auto& f : others)
        if (f && !f->isVisible()) hidden.push_back(f);
    if (hidden.size() == others.size()) {
        // Shown first, so the window is not left loaded and invisible behind the user.
        for (const auto& f : hidden) {
            if (!f || !f->isLoaded()) continue;
            f->Show(Modeless);
            if (f && f->isLoaded()) f->Unload();
        }
    }
    if (ForceLogOff && LoggedIn) LogOff();
}

void InstallFormUnloading() {
    SharedHooks::installFormUnloading([](fu::forms::Form& form) { FormUnloading(form); });
}

}  // namespace TollbrakenGlobals
