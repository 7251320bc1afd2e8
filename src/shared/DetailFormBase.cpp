/*
 * Implements what every detail window shares. SetDetailButtons wires OK and Cancel to the derived
 * click handlers. Form_Activate runs FirstActivation once and afterwards refreshes the child
 * grids. RecordSelected, AbandonRecord, ShowHeldElsewhere and Reported give derived windows one
 * way to end a failed read or report an error. recordLoaded_ is set before FirstActivation and
 * cleared by AbandonRecord, so a window that gave its row up refreshes nothing later.
 */
#include "shared/DetailFormBase.h"

#include "platform/db/Variant.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

void DetailFormBase::ShowVanished(long id) { GenericTools::ShowRereadError(id); }

void DetailFormBase::SetDetailButtons(CommandButton* ok, CommandButton* cancel) {
    ok_ = ok;
    cancel_ = cancel;
    if (ok_) {
        ok_->setDefault(true);
        connect(ok_, &CommandButton::Click, this, [this] { OKButton_Click(); });
    }
    if (cancel_) {
        cancel_->setCancel(true);
        connect(cancel_, &CommandButton::Click, this, [this] { CancelButton_Click(); });
        // The pointer or a key going down on Cancel raises the flag, and nothing here lowers it
        // again.
        connect(cancel_, &CommandButton::MouseDown, this, [this](int, int, int, int) { cancelling_ = true; });
        connect(cancel_, &CommandButton::KeyDown, this, [this](int&, int) { cancelling_ = true; });
    }
}

void DetailFormBase::WatchTextField(TextBox* box) {
    connect(box, &TextBox::GotFocus, this, [box] { GenericTools::SelectAllText(*box); });
}

void DetailFormBase::WatchNotesBox(TextBox* box) {
    // While the notes box has the focus OK is not the default, so Enter stays with the box.
    connect(box, &TextBox::GotFocus, this, [this] {
        if (ok_) ok_->setDefault(false);
    });
    connect(box, &TextBox::LostFocus, this, [this] {
        if (ok_) ok_->setDefault(true);
    });
}

bool DetailFormBase::okUsable() const { return ok_ && !ok_->isHidden(); }

void DetailFormBase::Form_Load() {
    GenericTools::RemoveCloseMenu(*this);
    RecordDesignSize();
    GenericTools::PlaceFormBottomRight(*this);
}

void DetailFormBase::Form_Resize() {
    // Minimized and maximized windows are left alone; only a normal window is snapped back to its
    // design size and its corner.
    if (WindowState() != StateNormal) return;
    KeepDesignSize();
    GenericTools::PlaceFormBottomRight(*this);
}

void DetailFormBase::Form_Activate() {
    if (!activated_) {
        activated_ = true;
        // Set before FirstActivation so that an AbandonRecord inside it can clear the flag for
        // good.
        recordLoaded_ = true;
        FirstActivation();
        return;
    }
    // A minimized window, or one whose row was abandoned, skips the refresh.
    if (!IsMinimized() && recordLoaded_) RefreshChildGrids();
}

void DetailFormBase::Form_Unload(bool&) {
    Reported([this] {
        CloseRecord();
        return true;
    });
}

void DetailFormBase::CloseRecordQuietly() noexcept {
    try {
        CloseRecord();
    } catch (...) {
    }
}

bool DetailFormBase::RecordSelected(bool reached, bool found) {
    setScreenPointer(PointerDefault);
    if (!reached) {
        AbandonRecord();
        return false;
    }
    if (!found) {
        // Only a database that answered without the row reports it as vanished by DataID. An
        // unreached one was reported when it was opened.
        ShowVanished(DataID);
        AbandonRecord();
        return false;
    }
    return true;
}

void DetailFormBase::AbandonRecord() {
    setRecordLoaded(false);
    Unload();
}

void DetailFormBase::AbandonRecord(const fu::sys::RuntimeError& e) {
    setScreenPointer(PointerDefault);
    GenericTools::ReportError(e);
    AbandonRecord();
}

void DetailFormBase::ShowHeldElsewhere() {
    MsgBox("This record is currently being updated elsewhere.\nYou will not be able to change this record now.",
           MbExclamation);
    if (ok_) ok_->setVisible(false);
}

bool DetailFormBase::Reported(const std::function<bool()>& step) {
    try {
        return step();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
}

void DetailFormBase::StampAudit(const std::function<void(const std::string&, const fu::db::Variant&)>& set) const {
    const AuditFields audit = Audit();
    const fu::db::Variant user(TollbrakenGlobals::CurrentUserName);
    const fu::db::Variant now(Now());
    // With the default AuditFields, an edit sets Updated By to the current user and Last Updated
    // to Now(), while add mode fills the created pair.
    const std::string& byField = AddMode ? audit.createdBy : audit.updatedBy;
    const std::string& whenField = AddMode ? audit.dateCreated : audit.lastUpdated;
    if (!byField.empty()) set(byField, user);
    if (!whenField.empty()) set(whenField, now);
}
