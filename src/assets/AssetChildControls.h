#pragma once

#include <string>
#include <vector>

namespace fu::dao {
class Recordset;
}
namespace fu::forms {
class CommandButton;
class Form;
class Label;
}  // namespace fu::forms

// The shared look of the asset's child windows: prompts to the left of their boxes, the
// audit labels below, OK and Cancel on the right.
namespace AssetChildControls {

constexpr int kRow = 420;
constexpr int kTop = 120;
constexpr int kBoxLeft = 2000;

// Row top of row n of the window's fields.
inline int RowTop(int row) { return kTop + row * kRow; }
fu::forms::Label* AddPrompt(fu::forms::Form& form, const std::string& name, const std::string& prompt, int row,
                            int index = -1);
// Label4(0..3): creation date, creating user, update date, updating user.
std::vector<fu::forms::Label*> AddAuditLabels(fu::forms::Form& form, int row);
void ShowAudit(const std::vector<fu::forms::Label*>& labels, fu::dao::Recordset& rs);
void AddButtons(fu::forms::Form& form, fu::forms::CommandButton*& ok, fu::forms::CommandButton*& cancel);

}  // namespace AssetChildControls
