#pragma once

#include <functional>
#include <string>

#include "shared/DetailProperties.h"
#include "shared/FieldTable.h"
#include "shared/PatternForm.h"

namespace fu::db {
class Variant;
}
namespace fu::forms {
class CommandButton;
class TextBox;
}  // namespace fu::forms
namespace fu::sys {
class RuntimeError;
}

// What every detail window shares, whichever interface holds its row: the opener's
// properties DataID and AddMode, no close box, a place in the bottom-right corner of the
// work area (kept after every resize), OK as the default and Cancel as the cancel button,
// the cancelling flag, whole-text selection of text fields and the notes box that keeps
// Enter for itself. The first activation reads the row (FirstActivation); later ones
// refresh the child grids.
class DetailFormBase : public PatternForm, public DetailProperties {
public:
    explicit DetailFormBase(const std::string& name) : PatternForm(name) {}

    long DataID = 0;
    bool AddMode = false;
    void setDataID(long id) override { DataID = id; }
    void setAddMode(bool addMode) override { AddMode = addMode; }

    bool Activated() const { return activated_; }
    bool RecordLoaded() const { return recordLoaded_; }
    // The pointer or a key went down on Cancel: focus-loss checks stand aside.
    bool Cancelling() const { return cancelling_; }

    virtual void OKButton_Click() = 0;
    virtual void CancelButton_Click() = 0;

protected:
    // The audit fields' names in the window's table ("" leaves one out).
    struct AuditFields {
        std::string createdBy = "Created By";
        std::string dateCreated = "Date Created";
        std::string updatedBy = "Updated By";
        std::string lastUpdated = "Last Updated";
    };

    void SetDetailButtons(fu::forms::CommandButton* ok, fu::forms::CommandButton* cancel);
    // The window's field table (see FieldTable.h), handed over once its controls are made.
    void SetFields(std::span<const FieldLine> fields) { fields_ = FieldTable(*this, fields); }
    const FieldTable& Fields() const { return fields_; }
    void WatchTextField(fu::forms::TextBox* box);
    void WatchNotesBox(fu::forms::TextBox* box);

    virtual void FirstActivation() = 0;
    // The window's checks, in its own order; each failure shows its message and puts the
    // focus back into its field. False: nothing is written. By default the field table's.
    virtual bool ValidateFields() { return fields_.Check(); }
    // The row vanished before it could be read.
    virtual void ShowVanished(long id);
    virtual AuditFields Audit() const { return {}; }
    // Later activations: the window's child grids show rows changed meanwhile.
    virtual void RefreshChildGrids() {}
    // Gives the held row up (a pending edit is cancelled) and closes what reads it.
    virtual void CloseRecord() {}
    // CloseRecord for a destructor: nothing may escape it, and nobody is left to tell.
    void CloseRecordQuietly() noexcept;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    // After the row was looked for (reached: the database answered; found: the row is
    // there): the pointer comes back; without the row the window goes (a vanished row is
    // reported) and false.
    bool RecordSelected(bool reached, bool found);
    // The row could not be shown: the window goes without it.
    void AbandonRecord();
    // Reading the row failed with e: the pointer comes back, e is shown, the window goes.
    void AbandonRecord(const fu::sys::RuntimeError& e);
    // Someone else holds the row: says so and hides OK, the window is for reading only.
    void ShowHeldElsewhere();
    // Runs step; a runtime error is shown and counts as false.
    static bool Reported(const std::function<bool()>& step);
    // Stamps the user and the time into the audit fields of Audit(), the created pair in
    // add mode, the updated pair otherwise, through set(field, value).
    void StampAudit(const std::function<void(const std::string&, const fu::db::Variant&)>& set) const;

    fu::forms::CommandButton* okButton() const { return ok_; }
    fu::forms::CommandButton* cancelButton() const { return cancel_; }
    bool okUsable() const;
    void setRecordLoaded(bool loaded) { recordLoaded_ = loaded; }

private:
    FieldTable fields_;
    fu::forms::CommandButton* ok_ = nullptr;
    fu::forms::CommandButton* cancel_ = nullptr;
    bool activated_ = false;
    bool recordLoaded_ = false;
    bool cancelling_ = false;
};
