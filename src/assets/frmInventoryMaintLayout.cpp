// The asset window's controls, their places and the layout of its tab pages.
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
#include "platform/forms/Screen.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericToolsWindows.h"

using namespace fu::forms;

namespace {

constexpr int kRowHeight = 315;
constexpr int kRowStep = 360;
constexpr int kLabelLeft = 90;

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
    SetDetailButtons(OKButton, CancelButton);
    // Esc does nothing in this window; Cancel still takes the focus by Tab only, so a
    // click on it never runs the focus-loss check of the field being left.
    CancelButton->setCancel(false);
    CancelButton->setFocusPolicy(Qt::TabFocus);
    connectFocusMemory();
    connectEvents();
}

void frmInventoryMaint::createFields() {
    auto label = [this](const std::string& name, const std::string& caption, int left, int top, int width) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->Move(left, top + 30, width, kRowHeight);
        return l;
    };
    auto box = [this](const std::string& name, int left, int top, int width, int maxLength) {
        auto* t = add<TextBox>(name);
        t->Move(left, top, width, kRowHeight);
        if (maxLength > 0) t->setMaxLength(maxLength);
        return t;
    };
    // Two columns of fields; the description and the VIN/serial number take the
    // width of both.
    const int boxLeft = 1350;
    const int left2 = 3660;
    const int box2 = 4700;
    auto row = [](int n) { return 120 + kRowStep * n; };
    label("lblID", "Database ID", kLabelLeft, row(0), 1200);
    IDText = box("IDText", boxLeft, row(0), 1000, 0);
    IDText->setEnabled(false);
    label("lblReplaceDate", "Replace Date", left2, row(0), 1040);
    Text17 = box("Text17", box2, row(0), 1250, 12);

    label("lblAssetID", "Asset ID", kLabelLeft, row(1), 1200);
    AssetText = box("AssetText", boxLeft, row(1), 1500, 12);
    cmdRename = add<CommandButton>("cmdRename");
    cmdRename->setCaption("&Rename");
    cmdRename->Move(2940, row(1), 900, kRowHeight);
    cmdRename->setVisible(false);
    chkNotInService = add<CheckBox>("chkNotInService");
    chkNotInService->setCaption("No Longer In Service");
    // Beside Rename, clear of it.
    chkNotInService->Move(3900, row(1), 2550, kRowHeight);

    label("lblDescription", "Description", kLabelLeft, row(2), 1200);
    Text9 = box("Text9", boxLeft, row(2), 5150, 30);
    label("lblVIN", "VIN/Serial #", kLabelLeft, row(3), 1200);
    Text12 = box("Text12", boxLeft, row(3), 5150, 30);

    label("lblEntryDate", "Entry Date", kLabelLeft, row(4), 1200);
    Text3 = box("Text3", boxLeft, row(4), 1500, 12);
    label("lblFuelType", "Fuel Type", left2, row(4), 1040);
    dcFuelTypes = add<DataCombo>("dcFuelTypes");
    // Wide enough for the longest fuel type of the delivered data, "Unleaded Gasoline".
    dcFuelTypes->Move(box2, row(4), 1850, kRowHeight);

    label("lblDivision", "Division ID", kLabelLeft, row(5), 1200);
    dcDivisions = add<DataCombo>("dcDivisions");
    dcDivisions->Move(boxLeft, row(5), 2250, kRowHeight);
    label("lblMeterType", "Meter Type", left2, row(5), 1040);
    Text20 = box("Text20", box2, row(5), 400, 1);

    label("lblClass", "Class ID", kLabelLeft, row(6), 1200);
    dcClasses = add<DataCombo>("dcClasses");
    dcClasses->Move(boxLeft, row(6), 2250, kRowHeight);
    label("lblModelYear", "Model Year", left2, row(6), 1040);
    Text14 = box("Text14", box2, row(6), 700, 4);

    label("lblLocation", "Location ID", kLabelLeft, row(7), 1200);
    Text13 = box("Text13", boxLeft, row(7), 800, 4);
    label("lblType", "Type ID", left2, row(7), 1040);
    Text15 = box("Text15", box2, row(7), 800, 4);

    label("lblPurchaseDate", "Purchase Date", kLabelLeft, row(8), 1250);
    Text16 = box("Text16", boxLeft, row(8), 1500, 12);
    label("lblPrice", "Price", left2, row(8), 1040);
    Text1 = box("Text1", box2, row(8), 1250, 16);

    // Audit labels beside the OK and Cancel buttons.
    // Lines of 225 twips (15 pixels): one line of text each, none running into the next.
    label("lblCreated", "Date Created:", 6600, 600, 1800)->setFixedHeight(fu::forms::Screen::toPixelsY(225));
    Label4.add(1, add<Label>("Label4"))->Move(6600, 855, 1800, 225);
    Label4.add(0, add<Label>("Label4"))->Move(6600, 1080, 1800, 225);
    label("lblUpdated", "Last Updated:", 6600, 1275, 1800)->setFixedHeight(fu::forms::Screen::toPixelsY(225));
    Label4.add(3, add<Label>("Label4"))->Move(6600, 1530, 1800, 225);
    Label4.add(2, add<Label>("Label4"))->Move(6600, 1755, 1800, 225);

    const std::vector<std::pair<Control*, int>> order{
        {IDText, 0},       {AssetText, 1}, {cmdRename, 2}, {Text3, 3},  {dcDivisions, 4}, {Text13, 5},
        {dcClasses, 6},    {Text15, 7},    {Text16, 8},    {Text1, 9},  {Text17, 10},     {chkNotInService, 11},
        {dcFuelTypes, 12}, {Text20, 13},   {Text14, 14},   {Text9, 15}, {Text12, 16}};
    for (const auto& [c, i] : order) c->setTabIndex(i);
}

void frmInventoryMaint::createTabs() {
    SSIndexTab1 = add<TabControl>("SSIndexTab1");
    SSIndexTab1->Move(120, 3360, 8205, 2925);
    SSIndexTab1->setTabIndex(17);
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
    txtUsage->setTabIndex(18);
    lblPrompts.add(1, add<Label>("lblPrompts", Frame2))->setCaption("Due By:");
    txtDueBy = add<TextBox>("txtDueBy", Frame2);
    txtDueBy->setTabIndex(19);
    cmdDue = add<CommandButton>("cmdDue", Frame2);
    cmdDue->setCaption("ReCalc");
    cmdDue->setTabIndex(20);
    txtDue = new TextBox(Frame2, "txtDue", TextBox::MultiLine, TextBox::ScrollVertical);
    txtDue->setTabIndex(21);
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
    chkNonFuelOnly->setTabIndex(22);
    cmdPrint = add<CommandButton>("cmdPrint", Frame3);
    cmdPrint->setCaption("&Print");
    cmdPrint->setFixedWidth(Screen::toPixelsX(1020));
    cmdPrint->setTabIndex(23);
    grdMaintenance = add<DataGrid>("grdMaintenance", Frame3);
    grdMaintenance->setTabIndex(32);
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
    grdSchedule->setTabIndex(25);
    filled(Frame4, grdSchedule);

    Frame1 = page("Notes", "Frame1");
    Text8 = new TextBox(Frame1, "Text8", TextBox::MultiLine, TextBox::ScrollVertical);
    Text8->setTabIndex(24);
    filled(Frame1, Text8);

    Frame5 = page("Odometer Readings", "Frame5");
    OdometerGrid = add<DataGrid>("OdometerGrid", Frame5);
    OdometerGrid->setTabIndex(26);
    filled(Frame5, OdometerGrid);
}

void frmInventoryMaint::createButtons() {
    DetailControls::AddButtons(*this, OKButton, CancelButton, {6600, 120, 900, 300, 7500, 120});
    OKButton->setTabIndex(27);
    CancelButton->setTabIndex(28);
    cmdUnpost = add<CommandButton>("cmdUnpost");
    cmdUnpost->setCaption("Un&post");
    // Beside View Photo; Add Photo has the line below to itself, room for "Update Photo".
    cmdUnpost->Move(7575, 2580, 825, 300);
    cmdUnpost->setTabIndex(29);
    cmdUnpost->setEnabled(false);
    imgAsset = add<ImageBox>("imgAsset");
    imgAsset->setStretch(true);
    imgAsset->Move(6600, 1980, 1800, 540);
    cmdPicture.add(0, add<CommandButton>("cmdPicture"))->setCaption("&View Photo");
    cmdPicture(0)->Move(6600, 2580, 945, 300);
    cmdPicture(0)->setTabIndex(30);
    cmdPicture.add(1, add<CommandButton>("cmdPicture"))->setCaption("&Add Photo");
    cmdPicture(1)->Move(6600, 2940, 1800, 300);
    cmdPicture(1)->setTabIndex(31);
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
