#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/forms/Constants.h"

namespace fu::forms {

// The program's title: the default title of every message and input box.
void setProgramTitle(const std::string& title);
std::string programTitle();

// One message box as the program asked for it, title already resolved.
struct MsgBoxRequest {
    std::string prompt;
    int style = MbOKOnly;  // buttons | icon | default button
    std::string title;
    int buttons() const { return style & MbButtonsMask; }
    int icon() const { return style & MbIconMask; }
    int defaultButton() const { return style & MbDefaultMask; }
};

struct InputBoxRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

// Who answers the program's boxes: the real dialogs, or a test's script.
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    virtual int msgBox(const MsgBoxRequest& request) = 0;              // an Id... result
    virtual std::string inputBox(const InputBoxRequest& request) = 0;  // "" on Cancel
    // The answer, or nothing when the user cancelled. A responder that cannot tell the
    // two apart answers as inputBox does.
    virtual std::optional<std::string> inputBoxOrCancel(const InputBoxRequest& request) { return inputBox(request); }
};

// Replaces the responder; an empty pointer restores the real dialogs.
void installDialogResponder(std::shared_ptr<DialogResponder> responder);

// A message box; an empty title shows the program's title. Returns the button pressed.
int MsgBox(const std::string& prompt, int style = MbOKOnly, const std::string& title = "");
// An input box; an empty title shows the program's title. Returns "" on Cancel.
std::string InputBox(const std::string& prompt, const std::string& title = "", const std::string& defaultText = "");
// The same box for a caller that must tell Cancel from an empty answer: nothing on Cancel.
std::optional<std::string> InputBoxAnswer(const std::string& prompt, const std::string& title = "",
                                          const std::string& defaultText = "");

// Readable names of a style's parts, for messages of tests.
std::string describeStyle(int style);

}  // namespace fu::forms
