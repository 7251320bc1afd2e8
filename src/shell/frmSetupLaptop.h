#pragma once

#include <string>

#include "shared/PatternForm.h"

namespace fu::forms {
class Label;
class OptionButton;
class Frame;
class CheckBox;
class CommandButton;
}  // namespace fu::forms

// The laptop data folder window: a laptop keeps a local copy of the data folder. The
// user chooses whether this run works on the local or on the remote (office) folder and
// may first refresh the local copy from the remote folder. Its one button is both the
// default and the cancel button; closing with it sets the data location of the program.
class frmSetupLaptop : public PatternForm {
    Q_OBJECT
public:
    frmSetupLaptop();

    fu::forms::Label* Label1;
    fu::forms::OptionButton* optLocal;
    fu::forms::OptionButton* optRemote;
    fu::forms::Frame* frameLocal;   // Frame1 (0)
    fu::forms::Frame* frameRemote;  // Frame1 (1)
    fu::forms::Label* lblPrompts0;
    fu::forms::Label* lblPrompts1;
    fu::forms::Label* lblLocalXHDirectory;
    fu::forms::Label* lblRemoteXHDirectory;
    fu::forms::CheckBox* chkCopy;
    fu::forms::Label* lblProgress;
    fu::forms::CommandButton* cmdOK;

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void cmdOK_Click();
    void RefreshLocalCopy();
    // One copy of the refresh, from the remote folder to the local one.
    void copyDatabase(const std::string& fileName, const std::string& progressText);

    bool ok_ = false;
};
