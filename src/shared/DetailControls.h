#pragma once

#include <string>
#include <vector>

#include "platform/forms/Layout.h"

namespace fu::dao {
class Recordset;
}
namespace fu::forms {
class CommandButton;
class DataControl;
class Form;
class Frame;
class Label;
class MaskedBox;
class TextBox;
template <class T>
class ControlArray;
}  // namespace fu::forms

// The controls the detail windows of every subsystem lay out alike: rows of prompts
// with their boxes, a notes frame, OK and Cancel, the four audit labels (the control
// array Label4) and number boxes that take only the keys of a number. Geometry is in
// twips. These pieces place themselves on the rows of the grid below; every other
// control's place (OK and Cancel included) and the Tab order (the order of its rows) are
// in the window's layout table (fu::forms::placeControls), which may use the grid's
// constants and the rows of OK and Cancel given here.
namespace DetailControls {

// The rows of a window's fields: a prompt at the left, its box beside it.
inline constexpr int kTop = 120;
inline constexpr int kRowHeight = 420;
inline constexpr int kPromptLeft = 120;
inline constexpr int kBoxLeft = 2000;

// The top of row n (0 = the first) of the window's fields.
constexpr int RowTop(int row) { return kTop + row * kRowHeight; }
// A box's height on the grid.
inline constexpr int kBoxHeight = 315;

// A prompt label at the row, as element index of the control array name when index is
// not negative.
fu::forms::Label* AddPrompt(fu::forms::Form& form, const std::string& name, const std::string& caption, int row,
                            int index = -1);

// The name of a box's prompt: the array name and element index, or (for an empty
// name) "lbl" followed by the box's name.
struct PromptName {
    std::string name;
    int index = -1;
};
// A text box at its row with its prompt to the left; maxLength 0 sets no limit. Its
// place in the Tab order is its row's in the window's layout table.
fu::forms::TextBox* AddRowBox(fu::forms::Form& form, const std::string& name, const std::string& prompt, int row,
                              int maxLength = 0, int width = 3600, const PromptName& promptName = {});

// A notes frame at the row holding a multi-line box that scrolls vertically. The box's
// place in the Tab order is its row's in the window's layout table.
fu::forms::TextBox* AddNotesFrame(fu::forms::Form& form, const std::string& frameName, const std::string& caption,
                                  const std::string& boxName, int row, int maxLength = 0,
                                  fu::forms::Frame** frame = nullptr);

// OKButton ("&OK") and CancelButton ("Cancel"), placed by the window's layout table.
void CreateButtons(fu::forms::Form& form, fu::forms::CommandButton*& ok, fu::forms::CommandButton*& cancel);
// The layout table's rows of OK and Cancel to the right of the fields, Cancel under OK
// and of the same size.
constexpr fu::forms::Place OKButtonPlace() { return {"OKButton", 6000, kTop, 1100, 375}; }
constexpr fu::forms::Place CancelButtonPlace() { return {"CancelButton", 6000, kTop + 480, 1100, 375}; }

// The order of a window's Label4 elements.
enum class AuditOrder {
    DateFirst,  // Date Created, Created By, Last Updated, Updated By
    UserFirst,  // Created By, Date Created, Updated By, Last Updated
};
// The field Label4(index) shows.
std::string AuditField(AuditOrder order, int index);

// The four audit labels below the fields from the row on, two columns (creation, last
// update) of two lines. DateFirst: "Date Created:" and "Last Updated:" (lblAudit(0) and
// (1)) head the columns, each date beside its prompt with its user below it. UserFirst:
// each label beside a prompt of its own (lblAudit(0..3)), the user first.
std::vector<fu::forms::Label*> AddAuditLabels(fu::forms::Form& form, int row, AuditOrder order);
// The row's audit values in the labels: the dates as M/d/yyyy, with the time after it
// when there is one, the users as they are; Null shows nothing.
void ShowAudit(const std::vector<fu::forms::Label*>& labels, fu::dao::Recordset& rs, AuditOrder order);
// Binds Label4(0..3) to the audit fields of the data control's record.
void BindAudit(fu::forms::DataControl& data, const fu::forms::ControlArray<fu::forms::Label>& labels, AuditOrder order);

// The keys a number box takes: Backspace and the digits, and where an amount allows it
// the decimal point.
enum class NumberKeys {
    Digits,
    DigitsAndPoint,   // "." at any time; the whole text is checked later
    OneDecimalPoint,  // "." only while the text keeps no other one
};
// Whether a typed character passes, given the box's text and its selection (which the
// character replaces).
bool NumberKeyAllowed(int keyAscii, NumberKeys keys, const std::string& text = {}, const std::string& selected = {});
// The first bound number box of the data control whose text is no number is refused
// with a message naming its field and what it takes, and gets the focus back; the
// window and the other edits stay. False then: nothing may be saved. For number fields
// the window has no check of its own for.
bool CheckBoundNumbers(fu::forms::DataControl& data);
// The message for a number field that was given something else.
std::string NotANumberMessage(const std::string& field, bool wholeNumber);

// Every refused key is dropped with a beep.
void FilterNumberKeys(fu::forms::TextBox* box, NumberKeys keys);
void FilterNumberKeys(fu::forms::MaskedBox* box, NumberKeys keys);

}  // namespace DetailControls
