#include "shared/DetailFormBase.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"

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
        connect(cancel_, &CommandButton::MouseDown, this, [this](int, int, int, int) { cancelling_ = true; });
        connect(cancel_, &CommandButton::KeyDown, this, [this](int&, int) { cancelling_ = true; });
    }
}

void DetailFormBase::WatchTextField(TextBox* box) {
    connect(box, &TextBox::GotFocus, this, [box] { GenericTools::SelectAllText(*box); });
}

void DetailFormBase::WatchNotesBox(TextBox* box) {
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
    if (WindowState() != StateNormal) return;
    KeepDesignSize();
    GenericTools::PlaceFormBottomRight(*this);
}

void DetailFormBase::Form_Activate() {
    if (!activated_) {
        activated_ = true;
        recordLoaded_ = true;
        FirstActivation();
        return;
    }
    if (!IsMinimized() && recordLoaded_) RefreshChildGrids();
}
