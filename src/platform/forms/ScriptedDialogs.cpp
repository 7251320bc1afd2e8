/*
 * Checks every dialog the program asks for against a queue of scripted expectations and answers it
 * on the user's behalf. The expect calls append to the queue in order. Each msgBox or
 * inputBoxOrCancel call records a description of the box in shown_, takes the front expectation
 * and compares it with the request. Any mismatch goes through fail, which keeps the message in
 * failures_ and passes it to the handler. The call still returns an answer so the scenario can
 * continue. verifyAllShown reports and empties whatever is left in the queue.
 */
#include "platform/forms/ScriptedDialogs.h"

namespace fu::forms {
namespace {

// Whether a button set has the button that gives this answer.
bool offers(int buttons, int answer) {
    // Unknown button sets match no answer, so msgBox falls back to the first-button answer for
    // them.
    switch (buttons) {
        case MbOKOnly:
            return answer == IdOK;
        case MbOKCancel:
            return answer == IdOK || answer == IdCancel;
        case MbAbortRetryIgnore:
            return answer == IdAbort || answer == IdRetry || answer == IdIgnore;
        case MbYesNoCancel:
            return answer == IdYes || answer == IdNo || answer == IdCancel;
        case MbYesNo:
            return answer == IdYes || answer == IdNo;
        case MbRetryCancel:
            return answer == IdRetry || answer == IdCancel;
        default:
            return false;
    }
}

}  // namespace

ScriptedDialogs::ScriptedDialogs(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

std::shared_ptr<ScriptedDialogs> ScriptedDialogs::install(FailureHandler onFailure) {
    auto d = std::make_shared<ScriptedDialogs>(std::move(onFailure));
    // The caller and the responder registry share ownership of the returned object.
    installDialogResponder(d);
    return d;
}

void ScriptedDialogs::expectMsgBox(const std::string& prompt, int style, int answer, const std::string& title) {
    Expected e;
    e.prompt = prompt;
    e.style = style;
    e.title = title;
    e.answer = answer;
    expected_.push_back(std::move(e));
}

void ScriptedDialogs::expectInputBox(const std::string& prompt, const std::string& answer, const std::string& title,
                                     const std::string& defaultText) {
    Expected e;
    e.isInput = true;
    e.prompt = prompt;
    e.title = title;
    e.defaultText = defaultText;
    e.inputAnswer = answer;
    expected_.push_back(std::move(e));
}

void ScriptedDialogs::expectInputBoxCancel(const std::string& prompt, const std::string& title,
                                           const std::string& defaultText) {
    expectInputBox(prompt, "", title, defaultText);
    // back() is the entry just pushed; cancels makes inputBoxOrCancel return nullopt, which
    // inputBox turns into "".
    expected_.back().cancels = true;
}

std::string ScriptedDialogs::describe(const Expected& e) {
    // An empty scripted title is shown as the program's title, so failure texts compare like with
    // like.
    const std::string title = e.title.empty() ? programTitle() : e.title;
    if (e.isInput) return "InputBox \"" + e.prompt + "\" [title \"" + title + "\", default \"" + e.defaultText + "\"]";
    return "MsgBox \"" + e.prompt + "\" [" + describeStyle(e.style) + ", title \"" + title + "\"]";
}

void ScriptedDialogs::fail(const std::string& message) {
    failures_.push_back(message);
    // The failure is recorded even without a handler, so failures() sees it either way.
    if (onFailure_) onFailure_(message);
}

int ScriptedDialogs::msgBox(const MsgBoxRequest& r) {
    Expected actual;
    actual.prompt = r.prompt;
    actual.style = r.style;
    actual.title = r.title;
    const std::string shownText = describe(actual);
    shown_.push_back(shownText);
    // Unexpected boxes are answered with their first button, so the scenario can go on.
    static const int firstButton[] = {IdOK, IdOK, IdAbort, IdYes, IdYes, IdRetry};
    // Button-set values below 6 index the table directly; any other value gets IdOK.
    const int fallback = r.buttons() < 6 ? firstButton[r.buttons()] : IdOK;
    if (expected_.empty()) {
        fail("unexpected box\n  shown:    " + shownText + "\n  expected: nothing");
        return fallback;
    }
    // Copied before pop_front; a mismatched box still uses up its expectation, so later boxes are
    // compared with the entries after it.
    Expected e = expected_.front();
    expected_.pop_front();
    const std::string wantTitle = e.title.empty() ? programTitle() : e.title;
    // The style is compared whole, so buttons, icon and any other style bits must all match; the
    // title is compared after an empty one is resolved.
    if (e.isInput || e.prompt != r.prompt || e.style != r.style || wantTitle != r.title) {
        fail("box differs from the script\n  shown:    " + shownText + "\n  expected: " + describe(e));
        // A mismatched message-box expectation still plays its scripted answer; an input-box
        // expectation has no button answer, so the fallback is used.
        return e.isInput ? fallback : e.answer;
    }
    // The scripted answer must be one of the shown box's buttons, e.g. IdYes is refused on an
    // OK/Cancel box.
    if (!offers(r.buttons(), e.answer)) {
        fail("scripted answer " + std::to_string(e.answer) + " is not a button of\n  shown:    " + shownText);
        return fallback;
    }
    return e.answer;
}

// Cancel and every unexpected box both come out as "".
std::string ScriptedDialogs::inputBox(const InputBoxRequest& r) { return inputBoxOrCancel(r).value_or(std::string()); }

std::optional<std::string> ScriptedDialogs::inputBoxOrCancel(const InputBoxRequest& r) {
    Expected actual;
    actual.isInput = true;
    actual.prompt = r.prompt;
    actual.title = r.title;
    actual.defaultText = r.defaultText;
    const std::string shownText = describe(actual);
    shown_.push_back(shownText);
    if (expected_.empty()) {
        fail("unexpected box\n  shown:    " + shownText + "\n  expected: nothing");
        // An unexpected input box behaves as if it were cancelled.
        return {};
    }
    Expected e = expected_.front();
    expected_.pop_front();
    const std::string wantTitle = e.title.empty() ? programTitle() : e.title;
    if (!e.isInput || e.prompt != r.prompt || wantTitle != r.title || e.defaultText != r.defaultText) {
        fail("box differs from the script\n  shown:    " + shownText + "\n  expected: " + describe(e));
        // On a mismatch a scripted input text is still typed; a scripted cancel gives its empty
        // text here rather than nullopt.
        return e.isInput ? e.inputAnswer : std::string();
    }
    if (e.cancels) return std::nullopt;
    return e.inputAnswer;
}

bool ScriptedDialogs::verifyAllShown() {
    // The result reflects the state before draining; each leftover box is reported once and
    // removed, so a second call returns true.
    const bool none = expected_.empty();
    while (!expected_.empty()) {
        fail("expected box never came\n  expected: " + describe(expected_.front()) + "\n  shown:    nothing");
        expected_.pop_front();
    }
    return none;
}

}  // namespace fu::forms
