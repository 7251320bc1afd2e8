#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Dialogs.h"

namespace fu::forms {

// A test's script of the boxes the program must show, in order, each with its
// exact text, buttons, icon and title and the answer to give. A box nobody
// expected, a box that differs from the next expected one, or an expected box
// that never came is reported to the failure handler with both texts shown.
//
//   auto dialogs = ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
//   dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
//   ... run the scenario ...
//   dialogs->verifyAllShown();
class ScriptedDialogs final : public DialogResponder {
public:
    using FailureHandler = std::function<void(const std::string&)>;

    explicit ScriptedDialogs(FailureHandler onFailure = {});
    // Creates one and installs it as the program's responder.
    static std::shared_ptr<ScriptedDialogs> install(FailureHandler onFailure = {});

    // An empty title expects the program's title.
    void expectMsgBox(const std::string& prompt, int style, int answer, const std::string& title = "");
    // answer "" plays Cancel.
    void expectInputBox(const std::string& prompt, const std::string& answer, const std::string& title = "",
                        const std::string& defaultText = "");

    // An input box answered with Cancel (InputBox then gives "", InputBoxAnswer nothing).
    void expectInputBoxCancel(const std::string& prompt, const std::string& title = "",
                              const std::string& defaultText = "");

    // Reports every expected box that never came; returns true when none is left.
    bool verifyAllShown();
    std::size_t pending() const { return expected_.size(); }
    const std::vector<std::string>& failures() const { return failures_; }
    // Every box shown so far, as "MsgBox: text [style, title]".
    const std::vector<std::string>& shown() const { return shown_; }

    int msgBox(const MsgBoxRequest& request) override;
    std::string inputBox(const InputBoxRequest& request) override;
    std::optional<std::string> inputBoxOrCancel(const InputBoxRequest& request) override;

private:
    struct Expected {
        bool isInput = false;
        std::string prompt;
        int style = 0;
        std::string title;
        std::string defaultText;
        int answer = 0;
        std::string inputAnswer;
        bool cancels = false;
    };
    static std::string describe(const Expected& e);
    void fail(const std::string& message);

    FailureHandler onFailure_;
    std::deque<Expected> expected_;
    std::vector<std::string> failures_;
    std::vector<std::string> shown_;
};

}  // namespace fu::forms
