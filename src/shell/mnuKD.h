#pragma once

#include <string>

#include "shared/PatternForm.h"

namespace fu::forms {
class ImageBox;
class MenuItem;
}  // namespace fu::forms

// The main window: a background picture and the menu bar from which every other window
// of the program is reached. Closing it is the normal way to end the program.
//
// An item that opens a window opens it by class name through the window registry and
// is enabled only while that class is registered; a report item without a prompt window
// runs the report launcher registered under the item's name. Application Setup is
// greyed for a user who is not an administrator; Internal Pricing is greyed unless the
// settings row turns internal fuel on.
class mnuKD : public PatternForm {
    Q_OBJECT
public:
    mnuKD();

    // A menu item (or submenu) by its given name, or nullptr.
    fu::forms::MenuItem* Item(const std::string& name) const { return menuItem(name); }
    // Enables every item whose window class (or report launcher) is registered now and
    // disables the others; the two submenus with rules of their own keep their state.
    // Runs at Load and whenever a menu opens.
    void RefreshMenuStates();
    // The background picture (empty when "KD.BMP" could not be read).
    fu::forms::ImageBox* Picture() const { return picture_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;

private:
    void BuildMenus();
    void InitializeMainWindow();
    void ItemClick(const std::string& name);
    void ShowWindowByName(const std::string& className, int pointer, bool modal);
    void CompactDB_Click();

    fu::forms::ImageBox* picture_;
};
