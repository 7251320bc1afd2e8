#pragma once

#include <functional>
#include <memory>
#include <string>

namespace fu::forms {
class Form;
}

// What the shared services need of windows that the shell owns. The shell fills them
// at start-up; until then the data location cannot be changed (locate answers false),
// the wait window shows nothing and a window's Unload only releases its instance.
namespace SharedHooks {

// The data-location window: asks the user where dbFile (a file name without folder) is.
// True when the user chose a data folder (the program's data paths are then rebuilt),
// false when the user cancelled.
using LocateDataFileFn = std::function<bool(const std::string& dbFile)>;
void installLocateDataFile(LocateDataFileFn locate);
bool LocateDataFile(const std::string& dbFile);

// The wait window: shown modeless with a caption and a text and repainted at once, so
// the text stays visible while long work blocks the user interface; closed afterwards.
class WaitWindow {
public:
    virtual ~WaitWindow() = default;
    virtual void show(const std::string& caption, const std::string& text) = 0;
    virtual void close() = 0;
};
void installWaitWindow(std::shared_ptr<WaitWindow> window);
WaitWindow& waitWindow();

// Shows the wait window for as long as it lives.
class WaitMessage {
public:
    WaitMessage(const std::string& caption, const std::string& text);
    ~WaitMessage();
    WaitMessage(const WaitMessage&) = delete;
    WaitMessage& operator=(const WaitMessage&) = delete;
    void close();

private:
    bool open_ = true;
};

// Runs in every window's Unload with that window (the window kit calls it); the kit
// releases the window's instance afterwards. An empty function: only the release.
void installFormUnloading(std::function<void(fu::forms::Form&)> formUnloading);

}  // namespace SharedHooks
