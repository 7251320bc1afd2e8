#pragma once

#include <string>
#include <vector>

namespace fu::forms {
class CommandButton;
class Form;
class Frame;
class Label;
class TextBox;
}  // namespace fu::forms

// The controls every reference detail window lays out the same way.
namespace ReferenceControls {

// A text box with its prompt label at the given row (0 = top) of the window's fields.
fu::forms::TextBox* AddField(fu::forms::Form& form, const std::string& name, const std::string& prompt, int row,
                             int maxLength, int tabIndex);
// A notes frame with a multi-line box that scrolls vertically.
fu::forms::TextBox* AddNotes(fu::forms::Form& form, const std::string& frameName, const std::string& caption,
                             const std::string& boxName, int row, int maxLength, int tabIndex,
                             fu::forms::Frame** frame = nullptr);
// The four audit labels (control array Label4) with their prompts.
std::vector<fu::forms::Label*> AddAuditLabels(fu::forms::Form& form, int row);
// OK ("&OK") and Cancel ("Cancel").
void AddButtons(fu::forms::Form& form, fu::forms::CommandButton*& ok, fu::forms::CommandButton*& cancel);

}  // namespace ReferenceControls
