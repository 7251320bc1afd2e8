/*
 * Builds a single window out of the kit's controls. Each control is created by add<T> under a name
 * and placed with Move. A control given a second argument (the fuel frame, or the first tab page)
 * is added to that parent, so its Move offsets are measured inside it. The grid takes its 100000
 * rows from a MemoryRowSource, which builds each row from its index with a lambda. Form_Load then
 * turns off the close box.
 */
#include "KitShowcase.h"

#include <QImage>
#include <QPainter>

#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/MemoryRowSource.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::tools {

frmKitShowcase::frmKitShowcase() : Form("frmKitShowcase") {
    setCaption("Window kit");
    Move(0, 0, 9600, 7200);

    auto* file = addMenu("mnuFile", "&File");
    file->add("mnuOpen", "&Open...");
    file->addSeparator();
    file->add("mnuExit", "E&xit");
    auto* view = addMenu("mnuView", "&View");
    view->add("mnuGrid", "&Grid")->setChecked(true);

    auto* lblAsset = add<Label>("lblAssetID");
    lblAsset->setCaption("Asset ID:");
    lblAsset->Move(120, 120, 1200, 300);
    auto* txtAsset = add<TextBox>("txtAssetID");
    txtAsset->Move(1650, 90, 1550, 330);
    txtAsset->setText("TRK-0042");

    auto* lblCost = add<Label>("lblCost");
    lblCost->setCaption("Estimated Cost:");
    lblCost->Move(120, 540, 1500, 300);
    auto* mskCost = add<MaskedBox>("mskEstimatedCost");
    mskCost->Move(1650, 510, 1550, 330);
    // The format has three semicolon-separated sections, and the second one is written in
    // parentheses. The negative value set on the next line therefore exercises that parenthesised
    // section.
    mskCost->setFormat("$#,##0.00;($#,##0.00);#");
    mskCost->setText("-1234.5");

    auto* chk = add<CheckBox>("chkInService");
    chk->setCaption("In service");
    chk->setValue(Checked);
    chk->Move(3500, 90, 1800, 330);

    auto* fra = add<Frame>("fraFuel");
    fra->setCaption("Fuel");
    fra->Move(3500, 450, 2400, 1100);
    // Both option buttons share the frame as parent, which puts them in the same group inside it.
    auto* optGas = add<OptionButton>("optGasoline", fra);
    optGas->setCaption("Gasoline");
    optGas->Move(150, 300, 1800, 300);
    optGas->setValue(true);
    auto* optDiesel = add<OptionButton>("optDiesel", fra);
    optDiesel->setCaption("Diesel");
    optDiesel->Move(150, 650, 1800, 300);

    auto* cbo = add<ComboBox>("cboUnits");
    for (const char* u : {"Miles", "Kilometres", "Hours"}) cbo->AddItem(u);
    cbo->setListIndex(0);
    cbo->Move(6200, 90, 1800, 330);
    auto* dc = add<DataCombo>("dcDivisions");
    dc->setItems({{"1", "Parks"}, {"2", "Roads"}, {"3", "Water"}});
    dc->setBoundText("2");
    dc->Move(6200, 510, 1800, 330);

    auto* img = add<ImageBox>("imgPhoto");
    // The picture is drawn in memory as a filled rectangle with a bar across it. The painter is
    // ended before setPicture receives the image.
    QImage pic(120, 80, QImage::Format_RGB32);
    pic.fill(QColor(40, 90, 160));
    QPainter p(&pic);
    p.fillRect(20, 40, 80, 25, QColor(230, 200, 40));
    p.end();
    img->setStretch(true);
    img->setPicture(pic);
    img->Move(8200, 90, 1200, 800);

    auto* tab = add<TabControl>("SSIndexTab1");
    tab->Move(120, 1700, 9200, 3900);
    QWidget* page0 = tab->addTab("Maintenance Due");
    tab->addTab("Transactions");
    tab->addTab("Odometer");
    // The grid sits on page0, the widget returned by the first addTab, so it shows under
    // "Maintenance Due".
    auto* grid = add<DataGrid>("grdDue", page0);
    grid->Move(60, 60, 8900, 3000);
    // Only Due and Cost carry format strings. The empty string leaves ID and Task without one.
    grid->setColumns({{"ID", "ID", "", 600, true},
                      {"Task", "Task", "", 3000, true},
                      {"Due", "Due", "MM/dd/yyyy", 1500, true},
                      {"Cost", "Cost", "\"$\"#,##0.00", 1500, true}});
    grid->setRowSource(
        std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID", "Task", "Due", "Cost"}, 100000, [](int i) {
            static const char* tasks[] = {"Oil change", "Tyre rotation", "Brake inspection", "Coolant flush"};
            // Example for i=13: "14", tasks[1] "Tyre rotation", "2026-05-13 00:00:00" (month
            // 1+13%9, day "1" then 13%10) and "58.5" (45+13). The month runs 1 to 9 and the day 10
            // to 19, so every date stays one digit of month and two of day.
            return RowValues{std::to_string(i + 1), std::string(tasks[i % 4]),
                             "2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + " 00:00:00",
                             std::to_string(45 + i % 300) + ".5"};
        }));
    grid->setHeadFontBold(true);

    auto* bar = add<ProgressBar>("prgPosting");
    bar->setMax(100);
    bar->setValue(60);
    bar->Move(120, 5750, 4000, 250);

    auto* ok = add<CommandButton>("OKButton");
    ok->setCaption("OK");
    ok->setDefault(true);
    ok->Move(6700, 5700, 1200, 400);
    auto* cancel = add<CommandButton>("CancelButton");
    cancel->setCaption("Cancel");
    cancel->setCancel(true);
    cancel->Move(8050, 5700, 1200, 400);

    auto* sts = add<StatusBar>("stsBar");
    sts->setSimpleText("100000 rows; only the rows shown are read");
    sts->Move(0, 6250, 9600, 300);
}

void frmKitShowcase::Form_Load() { setCloseBox(false); }

}  // namespace fu::forms::tools
