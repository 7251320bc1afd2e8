#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/FileOperationUi.h"

namespace fu::test {

// The file operations' user interface as a test scripts it: each question takes the
// next scripted answer (a question nobody expected fails the test), and the progress
// window reports Cancel at the update the test names.
class ScriptedFileOperationUi final : public fu::sys::FileOperationUi {
public:
    std::deque<bool> answers;
    std::vector<std::string> titles;
    std::vector<std::string> questions;
    int cancelAtUpdate = -1;  // 1-based count of progress updates; -1 = never
    int updates = 0;
    int windowsOpened = 0;
    int windowsOpen = 0;
    std::int64_t lastDone = -1;
    std::int64_t lastTotal = -1;

    bool askYesNo(const std::string& title, const std::string& question) override {
        titles.push_back(title);
        questions.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }

    std::unique_ptr<fu::sys::ProgressWindow> openProgress(const std::string&, const std::string&) override {
        ++windowsOpened;
        ++windowsOpen;
        return std::make_unique<Progress>(*this);
    }

private:
    class Progress final : public fu::sys::ProgressWindow {
    public:
        explicit Progress(ScriptedFileOperationUi& ui) : ui_(ui) {}
        ~Progress() override { --ui_.windowsOpen; }
        bool update(std::int64_t done, std::int64_t total) override {
            ++ui_.updates;
            ui_.lastDone = done;
            ui_.lastTotal = total;
            return ui_.updates != ui_.cancelAtUpdate;
        }

    private:
        ScriptedFileOperationUi& ui_;
    };
};

}  // namespace fu::test
