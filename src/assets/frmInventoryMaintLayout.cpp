// The asset window's controls, their places and tab stops, and the layout of its tab pages.
#include <QBoxLayout>

#include "assets/frmInventoryMaint.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericToolsWindows.h"

using namespace fu::forms;

namespace {

// Two columns of fields, a prompt and its box on each row; the description and the
// VIN/serial number take the width of both. OK, Cancel, the audit stamps and the photo
// to the right; the tab control below.
constexpr int kPrompt1 = 90;
constexpr int kBox1 = 1350;
constexpr int kPrompt2 = 3660;
constexpr int kBox2 = 4700;
constexpr int kH = 315;
constexpr int row(int n) { return 120 + 360 * n; }
// A prompt sits a little lower than its box.
constexpr int prompt(int n) { return row(n) + 30; }
// Lines of 225 twips (15 pixels) beside OK and Cancel: one line of text each, none
// running into the next.
constexpr int kStampH = 225;

// The asset's row is bound to adoData1, which shows each field and writes every change
// into the row's pending edit; the date boxes are shown and stored by the window.
// clang-format off
constexpr FieldLine kAssetFields[] = {
    // control            column                  kind
    {"IDText",            "ID",                   FieldKind::Bound()},
    {"AssetText",         "Asset ID",             FieldKind::Bound()},
    {"Text13",            "Location ID",          FieldKind::Bound()},
    {"Text15",            "Type",                 FieldKind::Bound()},
    {"Text1",             "Purchase Price",       FieldKind::Bound()},
    {"chkNotInService",   "No_Longer_In_Service", FieldKind::Bound()},
    {"Text20",            "Meter Type",           FieldKind::Bound()},
    {"Text14",            "Model Year",           FieldKind::Bound(FieldKind::Reads::Digits), {}, {},
                                                  {"The model year must be a valid number. Please check."}},
    {"Text9",             "Description",          FieldKind::Bound()},
    {"Text12",            "VIN/Serial Number",    FieldKind::Bound()},
    {"Text8",             "Notes",                FieldKind::Bound()},
    {"imgAsset",          "Photograph",           FieldKind::Bound()},
    {"dcDivisions",       "Division ID",          FieldKind::Bound()},
    {"dcClasses",         "Class ID",             FieldKind::Bound()},
    {"dcFuelTypes",       "Fuel Type",            FieldKind::Bound()},
    {"Label4(0)",         "Created By",           FieldKind::Bound()},
    {"Label4(1)",         "Date Created",         FieldKind::Bound()},
    {"Label4(2)",         "Updated By",           FieldKind::Bound()},
    {"Label4(3)",         "Last Updated",         FieldKind::Bound()},
    {"Text3",             "Entry Date",           FieldKind::Date()},
    {"Text16",            "Purchase Date",        FieldKind::Date()},
    {"Text17",            "Replacement Date",     FieldKind::Date()},
};

constexpr Place kPlaces[] = {
    // In the window's Tab order, which is not its reading order: the fields, the tab
    // control and its pages' controls, the buttons, the photo's buttons, and the
    // maintenance grid last.
    // control              left      top        width  height
    {"lblID",              kPrompt1, prompt(0),  1200,  kH},
    {"IDText",             kBox1,    row(0),     1000,  kH},
    {"lblAssetID",         kPrompt1, prompt(1),  1200,  kH},
    {"AssetText",          kBox1,    row(1),     1500,  kH},
    {"cmdRename",          2940,     row(1),      900,  kH},
    {"lblEntryDate",       kPrompt1, prompt(4),  1200,  kH},
    {"Text3",              kBox1,    row(4),     1500,  kH},
    {"lblDivision",        kPrompt1, prompt(5),  1200,  kH},
    {"dcDivisions",        kBox1,    row(5),     2250,  kH},
    {"lblLocation",        kPrompt1, prompt(7),  1200,  kH},
    {"Text13",             kBox1,    row(7),      800,  kH},
    {"lblClass",           kPrompt1, prompt(6),  1200,  kH},
    {"dcClasses",          kBox1,    row(6),     2250,  kH},
    {"lblType",            kPrompt2, prompt(7),  1040,  kH},
    {"Text15",             kBox2,    row(7),      800,  kH},
    {"lblPurchaseDate",    kPrompt1, prompt(8),  1250,  kH},
    {"Text16",             kBox1,    row(8),     1500,  kH},
    {"lblPrice",           kPrompt2, prompt(8),  1040,  kH},
    {"Text1",              kBox2,    row(8),     1250,  kH},
    {"lblReplaceDate",     kPrompt2, prompt(0),  1040,  kH},
    {"Text17",             kBox2,    row(0),     1250,  kH},
    {"chkNotInService",    3900,     row(1),     2550,  kH},   // beside Rename, clear of it
    {"lblFuelType",        kPrompt2, prompt(4),  1040,  kH},
    // Wide enough for the longest fuel type of the delivered data, "Unleaded Gasoline".
    {"dcFuelTypes",        kBox2,    row(4),     1850,  kH},
    {"lblMeterType",       kPrompt2, prompt(5),  1040,  kH},
    {"Text20",             kBox2,    row(5),      400,  kH},
    {"lblModelYear",       kPrompt2, prompt(6),  1040,  kH},
    {"Text14",             kBox2,    row(6),      700,  kH},
    {"lblDescription",     kPrompt1, prompt(2),  1200,  kH},
    {"Text9",              kBox1,    row(2),     5150,  kH},
    {"lblVIN",             kPrompt1, prompt(3),  1200,  kH},
    {"Text12",             kBox1,    row(3),     5150,  kH},
    // Audit stamps beside the OK and Cancel buttons.
    {"lblCreated",         6600,      630,       1800,  kStampH},
    {"Label4(1)",          6600,      855,       1800,  kStampH},
    {"Label4(0)",          6600,     1080,       1800,  kStampH},
    {"lblUpdated",         6600,     1305,       1800,  kStampH},
    {"Label4(3)",          6600,     1530,       1800,  kStampH},
    {"Label4(2)",          6600,     1755,       1800,  kStampH},
    // The tab control and the controls of its pages, which their frames' layouts place.
    {"SSIndexTab1",         120,     3360,       8205,  2925},
    TabStop("txtUsage"),
    TabStop("txtDueBy"),
    TabStop("cmdDue"),
    TabStop("txtDue"),
    TabStop("chkNonFuelOnly"),
    TabStop("cmdPrint"),
    TabStop("Text8"),
    TabStop("grdSchedule"),
    TabStop("OdometerGrid"),
    {"OKButton",           6600,      120,        900,   300},
    {"CancelButton",       7500,      120,        900,   300},
    // Beside View Photo; Add Photo has the line below to itself, room for "Update Photo".
    {"cmdUnpost",          7575,     2580,        825,   300},
    {"imgAsset",           6600,     1980,       1800,   540},
    {"cmdPicture(0)",      6600,     2580,        945,   300},
    {"cmdPicture(1)",      6600,     2940,       1800,   300},
    TabStop("grdMaintenance"),
};
// clang-format on

}  // namespace

frmInventoryMaint::frmInventoryMaint() : DetailFormBase("frmInventoryMaint") {
    setCaption("Detail for Asset");
    // Outer size: a client area of 8490 x 6405 twips with the frame around it.
    Move(0, 0, 8520, 6810);
    createFields();
    createTabs();
    createButtons();
    adoFuelTypes = add<AdoDataControl>("adoFuelTypes");
    adoClasses = add<AdoDataControl>("adoClasses");
    adoDivisions = add<AdoDataControl>("adoDivisions");
    adoData1 = add<AdoDataControl>("adoData1");
    adoOdometers = add<AdoDataControl>("adoOdometers");
    adoSchedule = add<AdoDataControl>("adoSchedule");
    adoMaintenance = add<AdoDataControl>("adoMaintenance");
    for (AdoDataControl* d :
         {adoFuelTypes, adoClasses, adoDivisions, adoData1, adoOdometers, adoSchedule, adoMaintenance})
        d->setVisible(false);
    setUpGrids();
    placeControls(*this, kPlaces);
    SetFields(kAssetFields);
    SetDetailButtons(OKButton, CancelButton);
    // Esc does nothing in this window; Cancel still takes the focus by Tab only, so a
    // click on it never runs the focus-loss check of the field being left.
    CancelButton->setCancel(false);
    CancelButton->setFocusPolicy(Qt::TabFocus);
    connectFocusMemory();
    connectEvents();
}

void frmInventoryMaint::createFields() {
    auto label = [this](const std::string& name, const std::string& caption) { add<Label>(name)->setCaption(caption); };
    auto box = [this](const std::string& name, int maxLength) {
        auto* t = add<TextBox>(name);
        if (maxLength > 0) t->setMaxLength(maxLength);
        return t;
    };
    label("lblID", "Database ID");
    IDText = box("IDText", 0);
    IDText->setEnabled(false);
    label("lblReplaceDate", "Replace Date");
    Text17 = box("Text17", 12);

    label("lblAssetID", "Asset ID");
    AssetText = box("AssetText", 12);
    cmdRename = add<CommandButton>("cmdRename");
    cmdRename->setCaption("&Rename");
    cmdRename->setVisible(false);
    chkNotInService = add<CheckBox>("chkNotInService");
    chkNotInService->setCaption("No Longer In Service");

    label("lblDescription", "Description");
    Text9 = box("Text9", 30);
    label("lblVIN", "VIN/Serial #");
    Text12 = box("Text12", 30);

    label("lblEntryDate", "Entry Date");
    Text3 = box("Text3", 12);
    label("lblFuelType", "Fuel Type");
    dcFuelTypes = add<DataCombo>("dcFuelTypes");

    label("lblDivision", "Division ID");
    dcDivisions = add<DataCombo>("dcDivisions");
    label("lblMeterType", "Meter Type");
    Text20 = box("Text20", 1);

    label("lblClass", "Class ID");
    dcClasses = add<DataCombo>("dcClasses");
    label("lblModelYear", "Model Year");
    Text14 = box("Text14", 4);

    label("lblLocation", "Location ID");
    Text13 = box("Text13", 4);
    label("lblType", "Type ID");
    Text15 = box("Text15", 4);

    label("lblPurchaseDate", "Purchase Date");
    Text16 = box("Text16", 12);
    label("lblPrice", "Price");
    Text1 = box("Text1", 16);

    // Audit labels beside the OK and Cancel buttons.
    label("lblCreated", "Date Created:");
    Label4.add(1, add<Label>("Label4"));
    Label4.add(0, add<Label>("Label4"));
    label("lblUpdated", "Last Updated:");
    Label4.add(3, add<Label>("Label4"));
    Label4.add(2, add<Label>("Label4"));
}

void frmInventoryMaint::createTabs() {
    SSIndexTab1 = add<TabControl>("SSIndexTab1");
    // Each page's frame fills the page and each page's large control fills its frame
    // through Qt layouts, so they follow the tab control whenever it changes size,
    // also on the pages not in front.
    auto page = [this](const std::string& caption, const std::string& frameName) {
        QWidget* p = SSIndexTab1->addTab(caption);
        auto* frame = add<Frame>(frameName, p);
        auto* fill = new QVBoxLayout(p);
        fill->setContentsMargins(Screen::toPixelsX(60), Screen::toPixelsY(60), Screen::toPixelsX(60),
                                 Screen::toPixelsY(60));
        fill->addWidget(frame);
        return frame;
    };
    const int gap = Screen::toPixelsX(120);

    Frame2 = page("Maintenance Due", "Frame2");
    lblPrompts.add(0, add<Label>("lblPrompts", Frame2))->setCaption("Extra Usage:");
    txtUsage = add<TextBox>("txtUsage", Frame2);
    lblPrompts.add(1, add<Label>("lblPrompts", Frame2))->setCaption("Due By:");
    txtDueBy = add<TextBox>("txtDueBy", Frame2);
    cmdDue = add<CommandButton>("cmdDue", Frame2);
    cmdDue->setCaption("ReCalc");
    txtDue = new TextBox(Frame2, "txtDue", TextBox::MultiLine, TextBox::ScrollVertical);
    {
        auto* row = new QHBoxLayout(Frame2);
        row->setContentsMargins(gap, gap, gap, gap);
        row->setSpacing(gap);
        auto* inputs = new QVBoxLayout();
        for (QWidget* w : std::initializer_list<QWidget*>{lblPrompts(0), txtUsage, lblPrompts(1), txtDueBy, cmdDue}) {
            w->setFixedWidth(Screen::toPixelsX(1300));
            inputs->addWidget(w);
        }
        inputs->addStretch(1);
        row->addLayout(inputs);
        row->addWidget(txtDue, 1);
    }

    Frame3 = page("Maintenance Performed", "Frame3");
    chkNonFuelOnly = add<CheckBox>("chkNonFuelOnly", Frame3);
    chkNonFuelOnly->setCaption("Non-Fuel Only");
    cmdPrint = add<CommandButton>("cmdPrint", Frame3);
    cmdPrint->setCaption("&Print");
    cmdPrint->setFixedWidth(Screen::toPixelsX(1020));
    grdMaintenance = add<DataGrid>("grdMaintenance", Frame3);
    {
        auto* column = new QVBoxLayout(Frame3);
        column->setContentsMargins(gap, gap, gap, gap);
        column->setSpacing(gap);
        auto* top = new QHBoxLayout();
        top->addWidget(chkNonFuelOnly);
        top->addStretch(1);
        top->addWidget(cmdPrint);
        column->addLayout(top);
        column->addWidget(grdMaintenance, 1);
    }

    auto filled = [gap](Frame* frame, QWidget* content) {
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(gap, gap, gap, gap);
        column->addWidget(content, 1);
    };
    Frame4 = page("Maintenance Schedule", "Frame4");
    grdSchedule = add<DataGrid>("grdSchedule", Frame4);
    filled(Frame4, grdSchedule);

    Frame1 = page("Notes", "Frame1");
    Text8 = new TextBox(Frame1, "Text8", TextBox::MultiLine, TextBox::ScrollVertical);
    filled(Frame1, Text8);

    Frame5 = page("Odometer Readings", "Frame5");
    OdometerGrid = add<DataGrid>("OdometerGrid", Frame5);
    filled(Frame5, OdometerGrid);
}

void frmInventoryMaint::createButtons() {
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
    cmdUnpost = add<CommandButton>("cmdUnpost");
    // Alt+P is Print's too while the "Maintenance Performed" page is in front: there it
    // moves the focus between the two and presses neither (CommandButton.h).
    cmdUnpost->setCaption("Un&post");
    cmdUnpost->setEnabled(false);
    imgAsset = add<ImageBox>("imgAsset");
    imgAsset->setStretch(true);
    cmdPicture.add(0, add<CommandButton>("cmdPicture"))->setCaption("&View Photo");
    cmdPicture.add(1, add<CommandButton>("cmdPicture"))->setCaption("&Add Photo");
}

void frmInventoryMaint::setUpGrids() {
    std::vector<GridColumn> maintenance;
    for (const char* f : {"ID",
                          "Transaction Date",
                          "Time",
                          "Internal Fuel Units",
                          "Internal Fuel Cost",
                          "Outside Cost",
                          "Outside Fuel Units",
                          "Outside Fuel Cost",
                          "Outside Oil Cost",
                          "Oil Cost",
                          "Internal Time Cost",
                          "Work Order Number",
                          "Mileage",
                          "Notes",
                          "Period",
                          "Year",
                          "When Posted",
                          "Parts Cost",
                          "Total Internal Cost",
                          "Total Outside Cost",
                          "Created By",
                          "Date Created",
                          "Updated By",
                          "Last Updated",
                          "Type_ID",
                          "Outside Oil Units",
                          "Oil"})
        maintenance.push_back(GridColumn{f, f, "", -1, true});
    maintenance.front().width = 45;
    grdMaintenance->setColumns(std::move(maintenance));
    grdMaintenance->setDataSource(adoMaintenance);

    const std::vector<GridColumn> schedule{{"ID", "Maintenance Schedule.ID", "", 75, true},
                                           {"Asset ID", "Asset ID", "", -1, true},
                                           {"Type ID", "Type ID", "", -1, true},
                                           {"Line Item", "Line Item", "", -1, true},
                                           {"Description", "Maintenance Types.Description", "", -1, true},
                                           {"Usage Frequency", "Usage Frequency", "", -1, true},
                                           {"Monthly Frequently", "Monthly Frequently", "", -1, true},
                                           {"Estimated Cost", "Estimated Cost", "", -1, true},
                                           {"Notes", "Maintenance Schedule.Notes", "", -1, true},
                                           {"Date Created", "Maintenance Schedule.Date Created", "", -1, true},
                                           {"Created By", "Maintenance Schedule.Created By", "", -1, true},
                                           {"Last Updated", "Maintenance Schedule.Last Updated", "", -1, true},
                                           {"Updated By", "Maintenance Schedule.Updated By", "", -1, true}};
    grdSchedule->setColumns(schedule);
    grdSchedule->setDataSource(adoSchedule);

    const std::vector<GridColumn> odometer{{"ID", "ID", "", 30, true},
                                           {"Mileage", "Mileage", "0.0", -1, true},
                                           {"Date", "Date", "MM/dd/yyyy", -1, true},
                                           {"Notes", "Notes", "", -1, true},
                                           {"Date Created", "Date Created", "", -1, true},
                                           {"Created By", "Created By", "", -1, true},
                                           {"Last Updated", "Last Updated", "", -1, true},
                                           {"Updated By", "Updated By", "", -1, true}};
    OdometerGrid->setColumns(odometer);
    OdometerGrid->setDataSource(adoOdometers);
}

void frmInventoryMaint::Form_Resize() {
    // Back to the design size (and the bottom-right corner) in the normal state.
    DetailFormBase::Form_Resize();
    if (IsMinimized()) return;
    // The tab control reaches the right and bottom edges; its pages, their frames and
    // the frames' large controls follow it through their layouts.
    GenericTools::FitControlToClientArea(*SSIndexTab1, *this);
}
