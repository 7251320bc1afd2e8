#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "TestEnvironment.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/FileOperationUi.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/LocationFolders.h"
#include "shell/LocationWindows.h"

namespace location_test {

using fu::test::settle;

// The file operations' user interface as a test plays it: every replace question is
// answered as told and recorded; the copy of a file whose name is in cancelNames is
// cancelled through its progress window; onProgress sees each copy as it starts.
class ScriptedFileUi final : public fu::sys::FileOperationUi {
public:
    bool answerYes = true;
    std::vector<std::string> questions;
    std::vector<std::string> cancelNames;
    std::vector<std::string> copies;  // the progress texts, in order
    std::function<void()> onProgress;

    bool askYesNo(const std::string& title, const std::string& question) override {
        questions.push_back(title + ": " + question);
        return answerYes;
    }
    std::unique_ptr<fu::sys::ProgressWindow> openProgress(const std::string&, const std::string& text) override {
        copies.push_back(text);
        if (onProgress) onProgress();
        bool cancel = false;
        for (const auto& n : cancelNames) {
            if (text.size() >= n.size() && text.compare(text.size() - n.size(), n.size(), n) == 0) cancel = true;
        }
        return std::make_unique<Progress>(cancel);
    }

private:
    struct Progress final : fu::sys::ProgressWindow {
        explicit Progress(bool cancel) : cancel_(cancel) {}
        bool update(std::int64_t, std::int64_t) override { return !cancel_; }
        bool cancel_;
    };
};

// Every test of the set-up windows: scripted boxes that fail the test when not
// expected, a recorded End, scripted file operations, the program's title, fresh
// globals, and drive roots of the test's own.
class LocationTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        fu::forms::setProgramTitle("Fleet Upkeep");
        dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        fu::forms::installTerminator([this] { ++ends; });
        fu::forms::Forms::setUnloadHook({});
        fu::forms::Forms::setNoWindowLoadedHandler({});
        TollbrakenGlobals::ResetLoginState();
        SharedHooks::installLocateDataFile({});
        fileUi = std::make_shared<ScriptedFileUi>();
        fu::sys::installFileOperationUi(fileUi);
        setDrives({});
    }
    void TearDown() override {
        dialogs->verifyAllShown();
        fu::forms::Forms::unloadAll();
        settle();
        fu::forms::installDialogResponder(nullptr);
        fu::forms::installTerminator({});
        SharedHooks::installLocateDataFile({});
        Shell::Location::setDriveSource({});
        fu::forms::setDriveRootsProvider({});
        FuTest::TearDown();
    }

    // The drives offered, both to the searches and to the drive list.
    void setDrives(std::vector<Shell::Location::Drive> drives) {
        drives_ = std::move(drives);
        Shell::Location::setDriveSource([this] { return drives_; });
        fu::forms::setDriveRootsProvider([this] {
            std::vector<std::string> roots;
            for (const auto& d : drives_) roots.push_back(d.first);
            return roots;
        });
    }

    // A folder below the test's data folder, created, as a root or folder path ending in "/".
    std::string folder(const std::string& relative) {
        const auto p = (dataDir() / relative).lexically_normal();
        std::filesystem::create_directories(p);
        std::string s = p.string();
        if (s.back() != '/') s += '/';
        return s;
    }
    static void writeFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names of a folder's files, sorted.
    static std::vector<std::string> filesOf(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    std::shared_ptr<ScriptedFileUi> fileUi;
    int ends = 0;

private:
    std::vector<Shell::Location::Drive> drives_;
};

}  // namespace location_test
