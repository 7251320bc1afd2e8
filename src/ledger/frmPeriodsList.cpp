#include "ledger/frmPeriodsList.h"

#include "ledger/frmFiscalYearSetup.h"
#include "ledger/frmPeriodsMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Constants.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Layout.h"
#include "shared/GenericADO.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

constexpr int kLeft = ListFormBase::kGridLeft;
constexpr int kTop = ListFormBase::kGridTop;
constexpr int kButtonTop = ListFormBase::kCloseTop;

// Their places at the window's design size; the list's resize fits the grid to the
// window and keeps Close at its right edge.
// clang-format off
constexpr Place kPlaces[] = {
    // control        left        top         width        height
    {"grdPeriods",   kLeft,      kTop, 9000 - kLeft,  4500 - kTop},
    {"SSCommand1",    6800, kButtonTop,        1100,          375},
    {"CloseButton",   8000, kButtonTop,        1000,          375},
};
// clang-format on

}  // namespace

frmPeriodsList::frmPeriodsList() : ListFormBase("frmPeriodsList") {
    setCaption("Fiscal Periods");
    resize(640, 360);
    adoPeriods = add<AdoDataControl>("adoPeriods");
    adoPeriods->setVisible(false);
    grdPeriods = add<DataGrid>("grdPeriods");
    for (const char* field : {"ID", "Fiscal Year", "Period", "Start Date", "End Date", "Date Created", "Created By",
                              "Last Updated", "Updated By"})
        grdPeriods->addColumn(field, field);
    SSCommand1 = add<CommandButton>("SSCommand1");
    SSCommand1->setCaption("&New Year");
    CloseButton = add<CommandButton>("CloseButton");
    CloseButton->setCaption("Close");
    // Until the next activation the grid shows no rows rather than a broken query.
    GenericADO::WatchAdodcErrors(*adoPeriods, [this] { SetEmptySource(); });
    // Ahead of the list's own keys: a period is never deleted.
    connect(grdPeriods, &DataGrid::KeyDown, this, [](int& keyCode, int) {
        if (keyCode != KeyDelete) return;
        keyCode = 0;
        MsgBox("This function not yet implemented.", MbCritical);
    });
    connect(SSCommand1, &CommandButton::Click, this, [this] { SSCommand1_Click(); });
    SetListControls(grdPeriods, CloseButton);
    placeControls(*this, kPlaces);
}

void frmPeriodsList::SetEmptySource() {
    GenericADO::ConfigureAdodc(*adoPeriods, TollbrakenGlobals::MainConnect,
                               "SELECT * FROM [Fiscal Periods] WHERE ID = -1", 3, 10);
}

void frmPeriodsList::Form_Load() {
    SetEmptySource();
    grdPeriods->setDataSource(adoPeriods);
    RecordDesignSize();
}

void frmPeriodsList::Form_Activate() {
    // Read again also when the window comes back minimised.
    if (IsMinimized()) {
        RequeryList(ListQuery());
        return;
    }
    ListFormBase::Form_Activate();
}

void frmPeriodsList::RequeryList(const std::string& sql) {
    adoPeriods->setRecordSource(sql);
    adoPeriods->Refresh();
}

long frmPeriodsList::RecordsUpTo(long limit) const { return adoPeriods->RecordCountUpTo(limit); }

Form& frmPeriodsList::DetailWindow() { return Forms::get<frmPeriodsMaint>(); }

void frmPeriodsList::SSCommand1_Click() { Forms::get<frmFiscalYearSetup>().Show(Modal); }
