#pragma once

#include <memory>
#include <string>

#include "shared/PatternForm.h"
#include "shared/SharedHooks.h"

namespace fu::forms {
class ImageBox;
class Label;
class StatusBar;
}  // namespace fu::forms

// The wait window: a small window that long database work shows while it blocks the
// user interface. Each caller gives it a caption and a message, repaints it at once
// and unloads it when the work is done; it never closes itself.
class frmMessage : public PatternForm {
    Q_OBJECT
public:
    frmMessage();

    fu::forms::Label* lblMessage;
    fu::forms::ImageBox* Image1;
    fu::forms::StatusBar* stsBar;
};

// Fills the shared services' wait window with frmMessage: show opens a fresh window
// with the caption and text and paints it before returning; close unloads it.
class frmMessageWaitWindow final : public SharedHooks::WaitWindow {
public:
    void show(const std::string& caption, const std::string& text) override;
    void close() override;
};

// Installs frmMessage as the wait window of the shared services.
void InstallWaitWindow();
