/*
 * File, drive and window helpers. Failures are reported in a message box, and the caller gets a
 * false result.
 */
#include "platform/forms/Constants.h"
#include "platform/forms/Control.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/system/Drives.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericTools.h"
#include "shared/LockWait.h"

namespace GenericTools {

bool DeleteFile(const std::string& Path) {
    using namespace fu::forms;
    try {
        fu::sys::deleteFile(Path);
        return true;
    } catch (const fu::sys::RuntimeError& e) {
        // Number 70 is worded as a file held by another person. Every other failure shows the
        // system's description.
        if (e.number() == 70) {
            MsgBox("The file is in use by another person and cannot be deleted.", MbCritical);
        } else {
            MsgBox("Could not delete file.\n" + e.description(), MbCritical);
        }
        return false;
    }
}

bool FileExistsClearAttributes(const std::string& Path) { return fu::sys::fileExistsClearAttributes(Path); }

std::string GetDriveList() { return fu::sys::GetDriveList(); }

void DisableEditControls(fu::forms::Form& Form) {
    using fu::forms::ControlKind;
    // Goes through the controls of the window's client area and switches off only the four
    // editable kinds.
    for (fu::forms::Control* c : fu::forms::controlsOf(Form.client())) {
        switch (c->kind()) {
            case ControlKind::TextBox:
            case ControlKind::CheckBox:
            case ControlKind::OptionButton:
            case ControlKind::DataCombo:
                c->widget()->setEnabled(false);
                break;
            default:
                break;
        }
    }
}

void ShowRereadError(long RecordID) {
    fu::forms::MsgBox("Internal Error: Unable to re-read record #" + std::to_string(RecordID) + ".",
                      fu::forms::MbInformation);
}

}  // namespace GenericTools

namespace GenericTools {

void ReportError(const fu::sys::RuntimeError& e) {
    // A lost row lock goes to LockWait's own report instead of the generic box.
    if (LockWait::IsLockLost(e)) return LockWait::ReportLockLost(e);
    fu::forms::MsgBox("Error #" + std::to_string(e.number()) + "\n" + e.description(), fu::forms::MbCritical);
}

}  // namespace GenericTools
