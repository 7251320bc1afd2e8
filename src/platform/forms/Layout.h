#pragma once

#include <climits>
#include <span>
#include <string_view>

class QWidget;

namespace fu::forms {

class Control;
class Form;

// Where a window's controls sit and where Tab stops, declared once per window in one
// table, which the window hands to placeControls after it has made its controls:
//
//   constexpr fu::forms::Place kPlaces[] = {
//       // control       left   top  width height  tab
//       {"lblID",          90,   150,  1200,  315},
//       {"IDText",       1350,   120,  1000,  315,   0},
//       {"Label4(1)",    6600,   855,  1800,  225},      // element 1 of the array Label4
//       TabStop("txtUsage", 18),                        // a Qt layout places it
//   };
//   fu::forms::placeControls(*this, kPlaces);
//
// Places are in twips within the control's container (the client area, a frame or a
// tab page). A row without a place leaves the control where it is (a Qt layout puts
// it there); a row without a tab index leaves the control's TabIndex as it was made
// (the window's controls are numbered in the order they are made), so a table that
// gives the tab stops their numbers gives Tab its whole order. The focus order is put
// in line with the TabIndex values once, at the end, and the window opens with the
// focus in its first tab stop.
struct Place {
    // No place: a Qt layout places the control.
    static constexpr int kLaidOut = INT_MIN;
    // Width, height or tab index as they are.
    static constexpr int kKeep = -1;

    // The control's given name; "Name(i)" for element i of a control array.
    std::string_view control;
    int left = kLaidOut;
    int top = 0;
    int width = kKeep;
    int height = kKeep;
    int tabIndex = kKeep;
};

// A row for a control that a Qt layout or a piece of the kit places: its tab stop only.
constexpr Place TabStop(std::string_view control, int tabIndex) {
    return {control, Place::kLaidOut, 0, Place::kKeep, Place::kKeep, tabIndex};
}

// Places the table's controls and gives them their tab indexes. A name that no control
// of the window has, a control given twice or a tab index given twice is a fault of the
// window's code: std::logic_error naming it.
void placeControls(Form& form, std::span<const Place> places);

// The control below root with that given name ("Name(i)" for element i of a control
// array), or nullptr.
Control* findControl(const QWidget* root, std::string_view name);

}  // namespace fu::forms
