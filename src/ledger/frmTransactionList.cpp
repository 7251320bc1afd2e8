#include "ledger/frmTransactionList.h"

#include "ledger/frmTransactionMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Layout.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

constexpr const char* kMoney = "$#,##0.00;($#,##0.00)";

// The table's fields in their order, each captioned with its name; amounts in the
// program's money format.
struct Column {
    const char* field;
    const char* format;
};
constexpr Column kColumns[] = {
    {"ID", ""},
    {"Asset ID", ""},
    {"Transaction Date", ""},
    {"Work Order Number", ""},
    {"Mileage", ""},
    {"Time", ""},
    {"Internal Fuel Units", ""},
    {"Internal Fuel Cost", kMoney},
    {"Outside Cost", kMoney},
    {"Outside Fuel Units", ""},
    {"Outside Fuel Cost", kMoney},
    {"Outside Oil Cost", kMoney},
    {"Oil Cost", kMoney},
    {"Internal Time Cost", kMoney},
    {"Notes", ""},
    {"Period", ""},
    {"Year", ""},
    {"When Posted", ""},
    {"Parts Cost", kMoney},
    {"Total Internal Cost", kMoney},
    {"Total Outside Cost", kMoney},
    {"Created By", ""},
    {"Date Created", ""},
    {"Updated By", ""},
    {"Last Updated", ""},
    {"Type_ID", ""},
    {"Outside Oil Units", ""},
    {"Oil", ""},
};

constexpr int kLeft = ListFormBase::kGridLeft;
constexpr int kTop = ListFormBase::kGridTop;

// Close at the top right, the grid below it: the grid grows with the window to its
// right and bottom edges, its scroll bars clear of Close (these are their places at
// the window's design size; the list's resize fits them to the window).
// clang-format off
constexpr Place kPlaces[] = {
    // control              left                       top          width         height
    {"grdTransactions",    kLeft,                     kTop, 11160 - kLeft,  5760 - kTop},
    {"CloseButton",        10160, ListFormBase::kCloseTop,          1000,          375},
};
// clang-format on

}  // namespace

frmTransactionList::frmTransactionList() : ListFormBase("frmTransactionList") {
    setCaption("Transaction List");
    resize(760, 420);
    adoTransactions = add<AdoDataControl>("adoTransactions");
    adoTransactions->setVisible(false);
    grdTransactions = add<DataGrid>("grdTransactions");
    for (const Column& c : kColumns) grdTransactions->addColumn(c.field, c.field, c.format);
    CloseButton = add<CommandButton>("CloseButton");
    CloseButton->setCaption("Close");
    CloseButton->setCancel(true);
    GenericADO::WatchAdodcErrors(*adoTransactions);
    SetListControls(grdTransactions, CloseButton);
    placeControls(*this, kPlaces);
}

void frmTransactionList::SetEmptySource() {
    GenericADO::ConfigureAdodc(*adoTransactions, TollbrakenGlobals::MainConnect,
                               "SELECT * FROM [Maintenance Transactions] WHERE ID = -1", 3, 10);
}

void frmTransactionList::Form_Load() {
    SetEmptySource();
    grdTransactions->setDataSource(adoTransactions);
    RecordDesignSize();
}

std::string frmTransactionList::ListQuery() const {
    return "SELECT * FROM [Maintenance Transactions] ORDER BY [Asset ID], [Transaction Date]";
}

void frmTransactionList::RequeryList(const std::string& sql) {
    adoTransactions->setRecordSource(sql);
    adoTransactions->Refresh();
}

long frmTransactionList::RecordsUpTo(long limit) const { return adoTransactions->RecordCountUpTo(limit); }

Form& frmTransactionList::DetailWindow() { return Forms::get<frmTransactionMaint>(); }

bool frmTransactionList::DetailPreconditionsMet(bool adding) {
    bool any = false;
    {
        GenericTools::AdoObjects objects;
        objects.conn = std::make_shared<fu::ado::Connection>();
        if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false)) return false;
        objects.rs = std::make_shared<fu::ado::Recordset>();
        objects.rs->Open(
            adding ? "SELECT TOP 1 [ID] FROM [Vehicles] ORDER BY ID" : "SELECT TOP 1 * FROM [Vehicles] ORDER BY ID",
            objects.conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
        any = !objects.rs->Eof();
    }
    if (!any) MsgBox("You must first define some Assets.", MbExclamation);
    return any;
}

void frmTransactionList::OpenDetail(bool addMode, long id, bool hasRecords) {
    // An existing transaction stays with its asset; a new one is given its asset in the
    // transaction window.
    const std::string assetId = addMode ? std::string() : grdTransactions->ColumnText(1);
    GenericTools::ShowAssetDetailForm(*grdTransactions, DetailWindow(), addMode, id, assetId, RowOfGrid, hasRecords);
}

bool frmTransactionList::DeleteRecord(long id) { return KDGlobals::RemoveTransaction(id, true); }
