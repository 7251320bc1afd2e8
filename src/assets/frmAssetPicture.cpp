/*
 * Shows one asset's photograph from the Vehicles table, stretched into an image box that is bound
 * to the Photograph column through a hidden data control. Load points the control at the main
 * database with a query for ID -1. The first activation replaces that query with the row of
 * DataID, so DataID must be set before the window is first activated; later activations keep that
 * row.
 */
#include "assets/frmAssetPicture.h"

#include "platform/forms/DaoDataControl.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Layout.h"
#include "shared/FieldTable.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

constexpr FieldLine kFields[] = {
    {"imgPicture", "Photograph", FieldKind::Bound()},
};

constexpr Place kPlaces[] = {
    {"imgPicture", 120, 120, 6900, 5200},
};

}  // namespace

frmAssetPicture::frmAssetPicture() : PatternForm("frmAssetPicture") {
    setCaption("Picture of Asset");
    resize(480, 380);
    dtaPicture = add<DaoDataControl>("dtaPicture");
    dtaPicture->setVisible(false);
    imgPicture = add<ImageBox>("imgPicture");
    imgPicture->setStretch(true);
    placeControls(*this, kPlaces);
    FieldTable(*this, kFields).Bind(*dtaPicture);
}

void frmAssetPicture::Form_Load() {
    RecordDesignSize();
    GenericTools::PlaceFormBottomRight(*this);
    dtaPicture->setDatabaseName(TollbrakenGlobals::MainDBPath);
    dtaPicture->setRecordSource("SELECT * FROM Vehicles WHERE ID = -1");
}

void frmAssetPicture::Form_Activate() {
    // Only the first activation reads the row, so a DataID changed after that is not shown.
    if (!activated_) OpenPictureRecord();
}

void frmAssetPicture::Form_Resize() {
    // Only a resize in the normal state updates the kept design size; a minimized or maximized
    // resize does not.
    if (WindowState() == StateNormal) KeepDesignSize();
}

void frmAssetPicture::OpenPictureRecord() {
    activated_ = true;
    dtaPicture->setDatabaseName(TollbrakenGlobals::MainDBPath);
    dtaPicture->setRecordSource("SELECT * FROM Vehicles WHERE ID = " + std::to_string(DataID));
    dtaPicture->Refresh();
}
