#pragma once

#include <QPointer>

#include <string>

#include "assets/frmInventoryMaint.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CheckBox;
class CommandButton;
class DirList;
class DriveList;
class FileList;
class Frame;
class ImageBox;
class Label;
class OptionButton;
}  // namespace fu::forms
namespace fu::imaging {
class ImgEdit;
class ImgScan;
class WebPic;
}  // namespace fu::imaging

// Picks the asset's photograph: a picture file (bitmap, metafile or JPEG) from the drive,
// folder and file lists, a scan from the workstation's scanner (made a JPEG unless told
// otherwise), or the removal of the photograph. It writes nothing to the database: the
// asset window it was opened for takes Photo or RemovePhoto over at its next activation.
class frmGetPictureFile : public PatternForm, public PhotoCaller {
public:
    frmGetPictureFile();

    bool ReturnJPG = true;
    std::string TemporaryFilepath;
    std::string TemporaryFilename;
    frmInventoryMaint* CallingForm() const { return callingForm_.data(); }
    void setCallingForm(frmInventoryMaint* form) override { callingForm_ = form; }

    fu::forms::CommandButton* cmdScan;
    fu::forms::CommandButton* cmdSelect;
    fu::forms::CommandButton* cmdRemove;
    fu::forms::CommandButton* cmdCancel;
    fu::forms::CheckBox* chkPreview;
    fu::forms::CheckBox* chkTrace;
    fu::forms::DriveList* Drive1;
    fu::forms::DirList* Dir1;
    fu::forms::FileList* File1;
    fu::forms::Label* Label1;
    fu::forms::Frame* Frame1;
    fu::forms::OptionButton* optCam;
    fu::forms::OptionButton* optPage;
    fu::forms::OptionButton* optCreditCard;
    fu::forms::ImageBox* imgPreview;
    fu::imaging::ImgScan* ImgScan1;
    fu::imaging::ImgEdit* ImgEdit1;
    fu::imaging::WebPic* WebPic1;

    void cmdSelect_Click();
    void cmdRemove_Click();
    void cmdCancel_Click();
    void ScanPicture();
    // The full path of the file selected in the list.
    std::string SelectedFilePath() const;
    // The scan trace log's path (the data folder's "GetPictureFile.log").
    static std::string TraceLogPath();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void SizePreview();
    void SizeOptionClicked();
    static void WriteTraceLog(const std::string& message, const std::string& logPath, bool firstLine);
    void setPhoto(const std::string& path);

    QPointer<frmInventoryMaint> callingForm_;
};
