#pragma once

#include <string>

#include "platform/forms/Form.h"

// What every window of the program shares: it remembers its size when first loaded and,
// in the normal state, never becomes smaller than that. A window calls
// RecordDesignSize from its Load and KeepDesignSize from its Resize (the bases below do).
class PatternForm : public fu::forms::Form {
public:
    explicit PatternForm(const std::string& name) : Form(name) {}

    long DesignWidth() const { return designWidth_; }
    long DesignHeight() const { return designHeight_; }
    bool DesignSizeRecorded() const { return designSizeRecorded_; }

protected:
    void Form_Load() override { RecordDesignSize(); }
    void Form_Resize() override { KeepDesignSize(); }

    void RecordDesignSize();
    // Height first, then width, and only in the normal state.
    void KeepDesignSize();
    bool IsMinimized() const { return WindowState() == fu::forms::StateMinimized; }

private:
    long designWidth_ = 0;
    long designHeight_ = 0;
    bool designSizeRecorded_ = false;
};
