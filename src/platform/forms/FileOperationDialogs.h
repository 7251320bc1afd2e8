#pragma once

#include <memory>
#include <string>

#include "platform/system/FileOperationUi.h"

namespace fu::forms {

// The file operations' questions and progress as the user sees them: questions are
// Yes/No message boxes with the question icon (so a test's script answers them),
// progress is a window with a bar and a Cancel button.
class FileOperationDialogs final : public fu::sys::FileOperationUi {
public:
    bool askYesNo(const std::string& title, const std::string& question) override;
    std::unique_ptr<fu::sys::ProgressWindow> openProgress(const std::string& title, const std::string& text) override;
};

// Installs them as the file operations' user interface (at start-up).
void installFileOperationDialogs();

}  // namespace fu::forms
