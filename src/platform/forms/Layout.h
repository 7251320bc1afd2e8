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
//       // control       left   top  width height
//       {"lblID",          90,   150,  1200,  315},
//       {"IDText",       1350,   120,  1000,  315},
//       {"Label4(1)",    6600,   855,  1800,  225},      // element 1 of the array Label4
//       TabStop("txtUsage"),                           // a Qt layout places it
//   };
//   fu::forms::placeControls(*this, kPlaces);
//
// Places are in twips within the control's container (the client area, a frame or a
// tab page). A row without a place leaves the control where it is (a Qt layout puts
// it there). The table's order is the Tab order: the rows of controls that take the
// focus get TabIndex 0, 1, 2 ... as they come, whatever order the controls were made in
// (labels, frames and pictures take none), so a box added to a window is one row where
// Tab reaches it; a window whose Tab order is not its reading order lists its rows in
// the Tab order. Controls that take the focus and have no row follow the table's, in
// the order they were made. The focus order is put in line with the TabIndex values
// once, at the end, and the window opens with the focus in its first tab stop.
struct Place {
    // No place: a Qt layout places the control.
    static constexpr int kLaidOut = INT_MIN;
    // Width or height as it is.
    static constexpr int kKeep = -1;

    // The control's given name; "Name(i)" for element i of a control array.
    std::string_view control;
    int left = kLaidOut;
    int top = 0;
    int width = kKeep;
    int height = kKeep;
};

// A row for a control that a Qt layout or a piece of the kit places: its tab stop only.
constexpr Place TabStop(std::string_view control) { return {control}; }

// Places the table's controls and gives the window's controls their tab indexes. A name
// that no control of the window has, or a control given twice, is a fault of the
// window's code: std::logic_error naming it.
void placeControls(Form& form, std::span<const Place> places);

// The control of the window that takes the focus at that place in the Tab order (its
// TabIndex), or nullptr: where a window puts the focus back to a remembered place.
Control* tabStopAt(const Form& form, int tabIndex);

// The control below root with that given name ("Name(i)" for element i of a control
// array), or nullptr.
Control* findControl(const QWidget* root, std::string_view name);

}  // namespace fu::forms
