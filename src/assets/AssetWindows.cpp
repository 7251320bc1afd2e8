/*
 * Registers the asset register's list and maintenance window classes with the window kit, each
 * under its own class name.
 */
#include "assets/AssetWindows.h"

#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/Form.h"

namespace Assets {

void registerWindows() {
    fu::forms::Forms::registerClass<frmInventoryList>("frmInventoryList");
    fu::forms::Forms::registerClass<frmInventoryMaint>("frmInventoryMaint");
}

}  // namespace Assets
