#pragma once

#include <string>

#include "OdometerTestSupport.h"
#include "assets/AssetWindows.h"
#include "assets/ChildWindows.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "ledger/LedgerWindows.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "shared/GenericToolsOpeners.h"

namespace asset_child_test {

// The asset window over its transactions, with the real windows of the asset register
// and the ledger registered as the program registers them.
class AssetLedgerTest : public AssetChildTest {
protected:
    void SetUp() override {
        AssetChildTest::SetUp();
        fu::forms::Forms::clearRegistry();
        Assets::registerWindows();
        Assets::registerChildWindows();
        Ledger::registerWindows();
        list = &fu::forms::Forms::get<frmInventoryList>();
        list->Show();
        settle();
    }
    void TearDown() override {
        fakeClock().onSleep({});
        AssetChildTest::TearDown();
        fu::forms::Forms::clearRegistry();
    }
    frmInventoryMaint* openAsset(long id, bool addMode = false) {
        GenericTools::ShowDetailForm(*list->InventoryGrid, fu::forms::Forms::get<frmInventoryMaint>(), addMode, id,
                                     list->RowOfGrid, true);
        settle();
        return fu::forms::Forms::existing<frmInventoryMaint>();
    }
    long idOf(const std::string& assetId) {
        return std::stol(scalar(mainPath, "SELECT ID FROM Vehicles WHERE [Asset ID] = '" + assetId + "'"));
    }
    void press(fu::forms::DataGrid& grid, int key) {
        int code = key;
        emit grid.KeyDown(code, 0);
        settle();
    }
    // The user goes to another window of the program and comes back.
    void comeBack(frmInventoryMaint* maint) {
        list->activateWindow();
        settle();
        maint->activateWindow();
        settle();
    }
    std::string vehicle(long id, const std::string& field) {
        return scalar(mainPath, "SELECT [" + field + "] FROM Vehicles WHERE ID = " + std::to_string(id));
    }
    long transactionCount(const std::string& where) {
        return std::stol(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE " + where));
    }

    frmInventoryList* list = nullptr;
    // The notice of a wait on another workstation (WS-B) that holds a row.
    const std::string heldNotice =
        "Could not update; currently locked by user 'Admin' on machine 'WS-B'.\nCheck other Fleet Upkeep "
        "workstations to make sure they exit their update.Then click OK to continue.";
    // Unposting's notice, the one the posting run gives too.
    const std::string unpostNotice =
        "Could not update; currently locked by user 'Admin' on machine 'WS-B'.\nCheck this person's workstation to "
        "make sure they exit their update.Then click OK to continue.";
    const std::string ownLock = "That record is open in another window of this program. Close it and try again.";
};

}  // namespace asset_child_test
