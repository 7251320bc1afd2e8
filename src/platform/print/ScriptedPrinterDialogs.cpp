/*
 * Answers the print set-up and save-file dialogs from a queue of expected answers. install creates
 * an instance and registers it as the dialog responder. The expect calls queue answers in the
 * order the dialogs must appear. Each dialog records its request and takes the front answer if it
 * is of the matching kind. verifyAllShown then reports any answers left over; mismatches go to the
 * handler given at construction.
 */
#include "platform/print/ScriptedPrinterDialogs.h"

namespace fu::print {

ScriptedPrinterDialogs::ScriptedPrinterDialogs(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

std::shared_ptr<ScriptedPrinterDialogs> ScriptedPrinterDialogs::install(FailureHandler onFailure) {
    auto s = std::make_shared<ScriptedPrinterDialogs>(std::move(onFailure));
    installPrinterDialogResponder(s);
    return s;
}

void ScriptedPrinterDialogs::setPrinters(std::vector<InstalledPrinter> printers,
                                         std::optional<std::string> defaultPrinter) {
    printers_ = std::move(printers);
    default_ = std::move(defaultPrinter);
}

void ScriptedPrinterDialogs::expectPrintSetup(PrinterChoice answer) { expected_.push_back({false, answer, ""}); }
// The queued empty choice is handed back unchanged, so the caller sees a cancelled set-up.
void ScriptedPrinterDialogs::expectPrintSetupCancelled() { expected_.push_back({false, std::nullopt, ""}); }
void ScriptedPrinterDialogs::expectSaveFile(const std::string& answer) {
    expected_.push_back({true, std::nullopt, answer});
}

void ScriptedPrinterDialogs::fail(const std::string& message) {
    // With no handler, a failure shows only through the return values.
    if (onFailure_) onFailure_(message);
}

std::optional<PrinterChoice> ScriptedPrinterDialogs::printSetup(const PrintSetupRequest& request) {
    setupRequests_.push_back(request);
    // A missing or save-file front answer is left in the queue, and the dialog reads as cancelled.
    if (expected_.empty() || expected_.front().save) {
        fail("an unexpected print set-up dialog was shown");
        return std::nullopt;
    }
    auto answer = expected_.front().choice;
    expected_.pop_front();
    return answer;
}

std::string ScriptedPrinterDialogs::saveFileName(const SaveFileRequest& request) {
    saveRequests_.push_back(request);
    if (expected_.empty() || !expected_.front().save) {
        fail("an unexpected file dialog was shown: " + request.title);
        return "";
    }
    auto answer = expected_.front().file;
    expected_.pop_front();
    return answer;
}

bool ScriptedPrinterDialogs::verifyAllShown() {
    for (const auto& e : expected_)
        fail(e.save ? "an expected file dialog was never shown" : "an expected print set-up dialog was never shown");
    // False when any expected dialog was never shown. The queue is emptied either way, so the next
    // script starts empty.
    const bool ok = expected_.empty();
    expected_.clear();
    return ok;
}

}  // namespace fu::print
