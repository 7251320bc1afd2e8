/*
 * Registers the asset's five child window classes (the odometer list and entry, the schedule lines
 * and the two picture windows), each under its own class name, so other windows can open them by
 * that name.
 */
#include "assets/ChildWindows.h"

#include "assets/frmAssetPicture.h"
#include "assets/frmGetPictureFile.h"
#include "assets/frmOdometerList.h"
#include "assets/frmOdometerMaint.h"
#include "assets/frmSchedMaintAsset.h"
#include "platform/forms/Form.h"

namespace Assets {

void registerChildWindows() {
    using fu::forms::Forms;
    Forms::registerClass<frmOdometerList>("frmOdometerList");
    Forms::registerClass<frmOdometerMaint>("frmOdometerMaint");
    Forms::registerClass<frmSchedMaintAsset>("frmSchedMaintAsset");
    Forms::registerClass<frmAssetPicture>("frmAssetPicture");
    Forms::registerClass<frmGetPictureFile>("frmGetPictureFile");
}

}  // namespace Assets
