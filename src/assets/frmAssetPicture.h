#pragma once

#include "shared/DetailProperties.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class DaoDataControl;
class ImageBox;
}  // namespace fu::forms

// The photograph of one asset in a larger box. It reads the asset's row at its first
// activation and shows that picture until the user closes it through its frame.
class frmAssetPicture : public PatternForm, public DetailProperties {
public:
    frmAssetPicture();

    long DataID = 0;
    void setDataID(long id) override { DataID = id; }
    bool Activated() const { return activated_; }

    fu::forms::DaoDataControl* dtaPicture;
    fu::forms::ImageBox* imgPicture;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void OpenPictureRecord();
    bool activated_ = false;
};
