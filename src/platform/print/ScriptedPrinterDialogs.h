#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/PrinterDialogs.h"

namespace fu::print {

// A test's printers and its script of the printer dialogs, in order, with the answer
// each gives. A dialog nobody expected, or an expected one that never came, is
// reported to the failure handler.
//
//   auto dialogs = ScriptedPrinterDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
//   dialogs->setPrinters({{"Office", "HP LaserJet", "lpt1"}}, "Office");
//   dialogs->expectPrintSetup(PrinterChoice{"Office"});
//   dialogs->expectPrintSetupCancelled();
class ScriptedPrinterDialogs final : public PrinterDialogResponder {
public:
    using FailureHandler = std::function<void(const std::string&)>;
    explicit ScriptedPrinterDialogs(FailureHandler onFailure = {});
    static std::shared_ptr<ScriptedPrinterDialogs> install(FailureHandler onFailure = {});

    void setPrinters(std::vector<InstalledPrinter> printers, std::optional<std::string> defaultPrinter);
    void expectPrintSetup(PrinterChoice answer);
    void expectPrintSetupCancelled();
    void expectSaveFile(const std::string& answer);  // "" plays Cancel

    bool verifyAllShown();
    // The requests the set-up dialog was opened with, in order.
    const std::vector<PrintSetupRequest>& setupRequests() const { return setupRequests_; }
    const std::vector<SaveFileRequest>& saveRequests() const { return saveRequests_; }

    std::vector<InstalledPrinter> installedPrinters() override { return printers_; }
    std::optional<std::string> defaultPrinter() override { return default_; }
    std::optional<PrinterChoice> printSetup(const PrintSetupRequest& request) override;
    std::string saveFileName(const SaveFileRequest& request) override;

private:
    struct Expected {
        bool save = false;
        std::optional<PrinterChoice> choice;
        std::string file;
    };
    void fail(const std::string& message);

    FailureHandler onFailure_;
    std::vector<InstalledPrinter> printers_;
    std::optional<std::string> default_;
    std::deque<Expected> expected_;
    std::vector<PrintSetupRequest> setupRequests_;
    std::vector<SaveFileRequest> saveRequests_;
};

}  // namespace fu::print
