#pragma once

#include <string>
#include <vector>

// The report catalogue of the Reporting menu: the items that fill the report request
// themselves (the others open a date-range prompt window, registered as windows).
namespace ReportLaunchers {

struct CatalogueEntry {
    const char* menuItem;  // the menu item's name ("KD_RptInventory")
    int report;            // the definition's number (3 for kdr003.rpt)
    const char* title;
    const char* tables;
    const char* sortFields;
};

// The direct items, in the menu's order (the odometer entry form is apart).
const std::vector<CatalogueEntry>& DirectCatalogue();

// Fills the request from the catalogue entry and shows the report window, under the
// hourglass.
void RunDirect(const CatalogueEntry& entry);

// The odometer entry form: replaces the current user's rows of the odometer entry
// work table with the latest reading of each asset in service, then asks for the
// report of those rows. A failure of the database work stops with a message and no
// report; false then.
bool RunOdometerEntryForm();

// Registers every launcher under its menu item's name.
void RegisterLaunchers();

}  // namespace ReportLaunchers
