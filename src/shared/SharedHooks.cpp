/*
 * Holds the shell's installed callbacks in function-local statics and falls back when none is
 * installed: locating data answers false and the wait window is a silent one. WaitMessage shows
 * the window when constructed and closes it once, from close() or from the destructor.
 */
#include "shared/SharedHooks.h"

#include "platform/forms/Form.h"

namespace SharedHooks {
namespace {

class SilentWaitWindow final : public WaitWindow {
public:
    void show(const std::string&, const std::string&) override {}
    void close() override {}
};

LocateDataFileFn& locateFn() {
    static LocateDataFileFn fn;
    return fn;
}

std::shared_ptr<WaitWindow>& waitPtr() {
    static std::shared_ptr<WaitWindow> w;
    return w;
}

}  // namespace

void installLocateDataFile(LocateDataFileFn locate) { locateFn() = std::move(locate); }

bool LocateDataFile(const std::string& dbFile) {
    const auto& fn = locateFn();
    return fn ? fn(dbFile) : false;
}

void installWaitWindow(std::shared_ptr<WaitWindow> window) { waitPtr() = std::move(window); }

WaitWindow& waitWindow() {
    static SilentWaitWindow silent;
    auto& w = waitPtr();
    return w ? *w : static_cast<WaitWindow&>(silent);
}

WaitMessage::WaitMessage(const std::string& caption, const std::string& text) { waitWindow().show(caption, text); }

WaitMessage::~WaitMessage() { close(); }

void WaitMessage::close() {
    // open_ makes a second close, or the destructor after a close, do nothing.
    if (!open_) return;
    open_ = false;
    waitWindow().close();
}

void installFormUnloading(std::function<void(fu::forms::Form&)> formUnloading) {
    fu::forms::Forms::setUnloadHook(std::move(formUnloading));
}

}  // namespace SharedHooks
