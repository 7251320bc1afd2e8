#include "shell/AdminWindows.h"

#include <memory>

#include "platform/db/ado/Ado.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Forms.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/UserList.h"
#include "shell/UserMaint.h"
#include "shell/WorkstationList.h"
#include "shell/WorkstationMaint.h"
#include "shell/frmAccessMaint.h"
#include "shell/frmChangeUserPassword.h"
#include "shell/frmChangeWorkstationName.h"

namespace Shell {

void registerAdminWindows() {
    using fu::forms::Forms;
    Forms::registerClass<UserList>("UserList");
    Forms::registerClass<UserMaint>("UserMaint");
    Forms::registerClass<WorkstationList>("WorkstationList");
    Forms::registerClass<WorkstationMaint>("WorkstationMaint");
    Forms::registerClass<frmAccessMaint>("frmAccessMaint");
    Forms::registerClass<frmChangeUserPassword>("frmChangeUserPassword");
    Forms::registerClass<frmChangeWorkstationName>("frmChangeWorkstationName");
}

}  // namespace Shell

namespace AdminWindows {
namespace {

struct Closer {
    std::shared_ptr<fu::ado::Recordset>& rs;
    std::shared_ptr<fu::ado::Connection>& conn;
    ~Closer() {
        try {
            if (rs && rs->State() == fu::ado::adStateOpen) rs->Close();
            if (conn && conn->State() == fu::ado::adStateOpen) conn->Close();
        } catch (...) {
        }
    }
};

}  // namespace

void ShowYesNoColumn(fu::forms::DataGrid& grid, int column, const std::string& nullText) {
    GenericTools::ShowYesNoColumn(grid, column, nullText);
}

void WatchAdodcErrors(fu::forms::DataControl& control) {
    QObject::connect(&control, &fu::forms::DataControl::Error, &control,
                     [](long number, const std::string&, bool& cancelDisplay) {
                         if (GenericADO::IsIgnoredAdodcError(number)) cancelDisplay = true;
                     });
}

void WatchGridFocus(fu::forms::DataGrid& grid) {
    fu::forms::DataGrid* g = &grid;
    QObject::connect(g, &fu::forms::DataGrid::GotFocus, g, [g] { g->setHeadFontBold(true); });
    QObject::connect(g, &fu::forms::DataGrid::LostFocus, g, [g] { g->setHeadFontBold(false); });
    QObject::connect(g, &fu::forms::DataGrid::Click, g, [g] { g->setFocus(); });
}

bool OtherActiveAdministratorExists(long userId, bool& reached) {
    reached = false;
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    Closer closer{rs, conn};
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::UsersConnect, false)) return false;
    rs = std::make_shared<fu::ado::Recordset>();
    try {
        // Other users are told apart by their key: a name can be shared, or being changed.
        rs->Open(
            "SELECT * FROM [Application User List] WHERE [Allow Access] = TRUE AND [Administrator] = TRUE AND [ID] "
            "<> " +
                std::to_string(userId),
            conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
        reached = true;
        return !rs->Eof();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
}

bool NameTakenElsewhere(const std::string& table, const std::string& nameField, const std::string& name, long id,
                        bool& reached) {
    reached = false;
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    Closer closer{rs, conn};
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::UsersConnect, false)) return false;
    rs = std::make_shared<fu::ado::Recordset>();
    try {
        rs->Open(
            "SELECT [ID] FROM [" + table + "] WHERE UCase([" + nameField + "]) = ? AND [ID] <> " + std::to_string(id),
            conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly, fu::ado::adOptionUnspecified,
            {fu::db::Variant(fu::sys::upperCase(name))});
        reached = true;
        return !rs->Eof();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
}

}  // namespace AdminWindows
