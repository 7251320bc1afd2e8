#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fu::sys {

// A progress window of a long file operation; it closes when destroyed.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Shows how far the operation got; false once the user has pressed Cancel.
    virtual bool update(std::int64_t done, std::int64_t total) = 0;
};

// What the file operations need of the user interface. This library sits below the
// window kit, which installs its own at start-up; tests install a scripted one.
class FileOperationUi {
public:
    virtual ~FileOperationUi() = default;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const std::string& title, const std::string& question) = 0;
    virtual std::unique_ptr<ProgressWindow> openProgress(const std::string& title, const std::string& text) = 0;
};

// Installs the user interface of the file operations; nothing restores the default.
// The default, in force until something is installed, answers No to every question
// (nothing is replaced, deleted or renamed over without a person's Yes) and shows no
// progress (the operation cannot be cancelled).
void installFileOperationUi(std::shared_ptr<FileOperationUi> ui);
FileOperationUi& fileOperationUi();

}  // namespace fu::sys
