#pragma once

#include <string>

#include "shared/PatternForm.h"

namespace fu::db {
class Session;
}

namespace fu::forms {
class CheckBox;
class CommandButton;
class Label;
class ProgressBar;
}  // namespace fu::forms

// Posts every unposted transaction into the cost roll-ups, in ID order, optionally
// after emptying the roll-ups and clearing every posting stamp so that they are rebuilt
// from all transactions. Opened modal from Utilities, Post Transactions. The run shows
// what it is doing and how far it is, and ends by closing the window.
class frmRePost : public PatternForm {
public:
    frmRePost();

    fu::forms::Label* Label1;
    fu::forms::CheckBox* chkClear;
    fu::forms::CommandButton* cmdProceed;
    fu::forms::CommandButton* cmdCancel;
    fu::forms::Label* lblStatus;
    fu::forms::ProgressBar* pnlProgress;

    void cmdProceed_Click();
    void cmdCancel_Click();
    // From the Proceed click until the completion message has been answered.
    bool Running() const { return running_; }

    // The progress of row `counter` of `total`, in whole percent (truncated).
    static int Percent(long long counter, long long total);
    // The completion message: "Posting is Complete.", then a line for each kind of row
    // passed over.
    static std::string CompletionText(long heldHere, long failed);

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, fu::forms::UnloadMode mode) override;

private:
    void ShowStatus(const std::string& text);
    // Empties the roll-ups and clears the stamps in one go; false (reported) when
    // something held elsewhere or a failure left everything as it was.
    bool ClearFirst(fu::db::Session& session);
    void PostAll(fu::db::Session& session);
    // Back to the idle window after a run that stopped before posting.
    void StopRun();

    bool running_ = false;
};
