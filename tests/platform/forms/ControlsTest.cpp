/*
 * Tests single controls on a bare window, checking what each control holds and which events it
 * raises when a test or a simulated user changes it. Each test adds the controls it needs to
 * frmControls through Controls::form. It then drives them by setters or by typing and key presses
 * from the test support. Lambdas connected to the controls' signals count events, or change the
 * key passed by reference. Geometry is checked in twips against pixels, and menus are built from
 * nested items on the window.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>

#include "EventLoop.h"
#include "FormsTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::test {
namespace {

class frmControls : public Form {
public:
    // A fixed 500 by 400 size gives the controls added by tests a known area.
    frmControls() : Form("frmControls") { resize(500, 400); }
};

class Controls : public FormsTest {
protected:
    // Tests add their controls straight onto this window; each adds only what it checks.
    frmControls& form() { return Forms::get<frmControls>(); }
};

TEST_F(Controls, KeyPressReplacesOrDropsATypedCharacter) {
    auto* code = form().add<TextBox>("txtClassCode");
    auto* miles = form().add<TextBox>("txtMiles");
    // A code field upper-cases as typed; a number field takes digits only, with a beep.
    QObject::connect(code, &TextBox::KeyPress, [](int& k) {
        // Lower-case ASCII letters are 32 above the capitals: 'a' (97) becomes 'A' (65). Digits
        // pass unchanged.
        if (k >= 'a' && k <= 'z') k -= 32;
    });
    QObject::connect(miles, &TextBox::KeyPress, [](int& k) {
        // A key set to 0 is dropped. Backspace (8) is let through so the user can still delete.
        if (k != 8 && (k < '0' || k > '9')) {
            k = 0;
            Beep();
        }
    });
    int changes = 0;
    QObject::connect(code, &TextBox::Change, [&] { ++changes; });
    typeText(code->editor(), "ab1c");
    EXPECT_EQ(code->Text(), "AB1C");
    // One Change for each of the four characters typed.
    EXPECT_EQ(changes, 4);
    const int beepsBefore = beepCount();
    typeText(miles->editor(), "12x4.");
    EXPECT_EQ(miles->Text(), "124");
    // 'x' and '.' are both dropped, and each beeps, which gives two beeps and the text "124".
    EXPECT_EQ(beepCount() - beepsBefore, 2);
    pressKey(miles->editor(), Qt::Key_Backspace);  // Backspace reaches KeyPress as 8 and passes
    EXPECT_EQ(miles->Text(), "12");
}

TEST_F(Controls, TextBoxLimitsMasksAndSelects) {
    auto* pw = form().add<TextBox>("txtPassword");
    pw->setMaxLength(8);
    pw->setPasswordChar('*');
    typeText(pw->editor(), "secret1234");
    // MaxLength 8 keeps "secret12" of the ten typed characters.
    EXPECT_EQ(pw->Text(), "secret12");
    EXPECT_EQ(pw->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_NE(pw->lineEdit()->displayText().toStdString(), "secret12");

    // Built directly on the client area rather than through add, so it can be made multi-line with
    // both scroll bars. The length limit holds there too.
    auto* memo = new TextBox(form().client(), "txtNotes", TextBox::MultiLine, TextBox::ScrollBoth);
    memo->setMaxLength(5);
    typeText(memo->editor(), "abcdefg");
    EXPECT_EQ(memo->Text(), "abcde");

    auto* name = form().add<TextBox>("txtName");
    name->setText("Fleet Garage");
    name->setSelStart(0);
    name->setSelLength(static_cast<int>(name->Text().size()));  // select all, as on focus
    EXPECT_EQ(name->SelText(), "Fleet Garage");
    name->setSelStart(6);
    // Moving the start collapses the selection to length 0.
    EXPECT_EQ(name->SelLength(), 0);
    name->setSelLength(6);
    EXPECT_EQ(name->SelText(), "Garage");
    name->setSelText("Depot");
    EXPECT_EQ(name->Text(), "Fleet Depot");
    name->setLocked(true);
    // A locked box ignores typing.
    typeText(name->editor(), "x");
    EXPECT_EQ(name->Text(), "Fleet Depot");
}

TEST_F(Controls, CheckBoxOptionAndComboValues) {
    auto* chk = form().add<CheckBox>("chkInService");
    int clicks = 0;
    QObject::connect(chk, &CheckBox::Click, [&] { ++clicks; });
    chk->setValue(Grayed);
    EXPECT_EQ(chk->Value(), Grayed);
    chk->click();  // the user ticks a grey box: checked, never back to grey
    EXPECT_EQ(chk->Value(), Checked);
    chk->click();
    EXPECT_EQ(chk->Value(), Unchecked);
    chk->click();
    EXPECT_EQ(chk->Value(), Checked);
    // Four Clicks: the setValue to Grayed raises one, and each of the three clicks raises one.
    EXPECT_EQ(clicks, 4);

    auto* frame = form().add<Frame>("fraFuel");
    auto* optA = form().add<OptionButton>("optGas", frame);
    auto* optB = form().add<OptionButton>("optDiesel", frame);
    optA->setValue(true);
    optB->setValue(true);
    // Both options sit in the same frame, so choosing optB clears optA.
    EXPECT_FALSE(optA->Value());

    auto* cbo = form().add<ComboBox>("cboUnits");
    cbo->AddItem("Miles");
    cbo->AddItem("Hours");
    // Inserted at index 1, which gives Miles, Kilometres, Hours, so index 2 is now "Hours".
    cbo->AddItem("Kilometres", 1);
    cbo->setItemData(2, 77);
    EXPECT_EQ(cbo->ListCount(), 3);
    EXPECT_EQ(cbo->List(1), "Kilometres");
    EXPECT_EQ(cbo->ItemData(2), 77);
    int cboClicks = 0;
    QObject::connect(cbo, &ComboBox::Click, [&] { ++cboClicks; });
    cbo->setText("hours");  // found without regard to case
    // "hours" finds "Hours" at index 2, and setting the text raises one Click.
    EXPECT_EQ(cbo->ListIndex(), 2);
    EXPECT_EQ(cboClicks, 1);
    try {
        cbo->setText("Furlongs");
        ADD_FAILURE() << "a drop-down list took a text it does not hold";
    } catch (const fu::sys::RuntimeError& e) {
        EXPECT_EQ(e.number(), 383);
    }
}

TEST_F(Controls, DataComboKeepsBoundValueApartFromShownText) {
    auto* dc = form().add<DataCombo>("dcDivisions");
    // Each pair is a bound value and the text shown for it.
    dc->setItems({{"10", "Parks"}, {"20", "Roads"}, {"30", "Water"}});
    EXPECT_EQ(dc->BoundText(), "");
    EXPECT_FALSE(dc->MatchedWithList());
    dc->setBoundText("20");
    EXPECT_EQ(dc->Text(), "Roads");
    dc->setText("water");
    EXPECT_EQ(dc->BoundText(), "30");
    // A value no row has clears both the shown text and the bound value.
    dc->setBoundText("99");  // a value no row has
    EXPECT_EQ(dc->Text(), "");
    EXPECT_EQ(dc->BoundText(), "");
    dc->setBoundText("10");
    // The bound value "10" stays through the new list and now shows that row's new text.
    dc->setItems({{"10", "Parks and Gardens"}, {"40", "Fleet"}});  // a new list keeps the value
    EXPECT_EQ(dc->Text(), "Parks and Gardens");
}

TEST_F(Controls, EveryControlReportsItsKind) {
    auto& f = form();
    f.add<TextBox>("txtA");
    f.add<MaskedBox>("mskCost");
    f.add<CheckBox>("chkA");
    f.add<OptionButton>("optA");
    f.add<DataCombo>("dcA");
    f.add<ComboBox>("cboA");
    f.add<CommandButton>("CancelButton");
    f.add<DataGrid>("grdA");
    f.add<Label>("lblA");
    // What the disabling of a locked record's edit controls does with the kinds.
    for (Control* c : controlsOf(&f)) {
        const auto k = c->kind();
        // Only these four kinds are disabled. MaskedBox reports its own kind, so it stays enabled.
        if (k == ControlKind::TextBox || k == ControlKind::CheckBox || k == ControlKind::OptionButton ||
            k == ControlKind::DataCombo)
            c->widget()->setEnabled(false);
    }
    std::string disabled, enabled;
    // Names are joined in the order controlsOf yields them, which the expected strings show to be
    // the order added.
    for (Control* c : controlsOf(&f)) (c->widget()->isEnabled() ? enabled : disabled) += c->Name() + " ";
    EXPECT_EQ(disabled, "txtA chkA optA dcA ");
    EXPECT_EQ(enabled, "mskCost cboA CancelButton grdA lblA ");
    EXPECT_EQ(asControl(f.control("mskCost"))->kind(), ControlKind::MaskedBox);
    EXPECT_EQ(asControl(f.control("txtA"))->TabIndex(), 0);  // numbered within the window
    // The ninth control added gets TabIndex 8, counting from 0.
    EXPECT_EQ(asControl(f.control("lblA"))->TabIndex(), 8);
    EXPECT_EQ(asControl(f.control("cboA"))->kind(), ControlKind::ComboBox);
    // The window's client area is not a control.
    EXPECT_EQ(asControl(f.client()), nullptr);
}

TEST_F(Controls, ControlArrayIsAnIndexedFamily) {
    ControlArray<Label> lblPrompt("lblPrompt");
    for (int i = 0; i < 3; ++i)
        lblPrompt.add(i, form().add<Label>("lblPrompt"))->setCaption("Prompt " + std::to_string(i));
    EXPECT_EQ(lblPrompt.Count(), 3);
    // UBound is the highest index, one below the count of 3.
    EXPECT_EQ(lblPrompt.UBound(), 2);
    EXPECT_EQ(lblPrompt(1)->Caption(), "Prompt 1");
    EXPECT_EQ(lblPrompt(2)->Index(), 2);
    EXPECT_EQ(lblPrompt(0)->Name(), "lblPrompt");
    // No member has index 3.
    EXPECT_THROW(lblPrompt(3), fu::sys::RuntimeError);
}

TEST_F(Controls, TwipsGeometryOfControls) {
    auto* lbl = form().add<Label>("lblA");
    // At these values 15 twips make a pixel: 1440/15 = 96, 720/15 = 48, 2880/15 = 192. The twips
    // values read back unchanged.
    lbl->Move(1440, 720, 2880, 300);  // an inch in, half an inch down, two inches wide
    EXPECT_EQ(lbl->x(), 96);
    EXPECT_EQ(lbl->y(), 48);
    EXPECT_EQ(lbl->width(), 192);
    EXPECT_EQ(lbl->Left(), 1440);
    EXPECT_EQ(lbl->Width(), 2880);
    EXPECT_EQ(lbl->Height(), 300);
}

TEST_F(Controls, TabControlImageBoxProgressBar) {
    auto* tab = form().add<TabControl>("SSIndexTab1");
    for (const char* c : {"Maintenance Due", "Transactions", "Schedule"}) tab->addTab(c);
    std::vector<int> previous;
    // Click passes the tab selected before the change.
    QObject::connect(tab, &TabControl::Click, [&](int p) { previous.push_back(p); });
    tab->setTab(2);
    tab->setTab(1);
    // From 0 to 2 reports 0, then from 2 to 1 reports 2.
    EXPECT_EQ(previous, (std::vector<int>{0, 2}));
    tab->setTabVisible(0, false);
    tab->setTabsPerRow(2);
    // Tab 0 is hidden, so two of the three tabs are counted.
    EXPECT_EQ(tab->visibleTabCount(), 2);
    EXPECT_EQ(tab->TabCaption(2), "Schedule");
    auto* onPage = form().add<Label>("lblOnPage", tab->page(1));
    tab->setFontBold(true);
    EXPECT_TRUE(tab->FontBold());
    EXPECT_TRUE(tab->tabBar()->font().bold());
    // Only the captions: what the pages hold keeps the window's font.
    EXPECT_FALSE(onPage->font().bold());
    EXPECT_FALSE(tab->page(0)->font().bold());
    EXPECT_GT(tab->TabHeight(), 0);

    auto* img = form().add<ImageBox>("imgPhoto");
    EXPECT_FALSE(img->hasPicture());
    // A file that is not there gives false rather than an exception.
    EXPECT_FALSE(img->loadPicture(dataPath("missing.jpg")));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Writes a real bitmap file so that loadPicture has something to read.
    ASSERT_TRUE(picture.save(QString::fromStdString(dataPath("car.BMP"))));
    EXPECT_TRUE(img->loadPicture(dataPath("car.BMP")));
    EXPECT_EQ(img->picture().size(), QSize(40, 30));
    img->setStretch(true);
    EXPECT_TRUE(img->Stretch());
    EXPECT_FALSE(img->setPictureData("not a picture"));
    // Data that does not decode as a picture gives false and leaves the box with no picture.
    EXPECT_FALSE(img->hasPicture());

    auto* bar = form().add<ProgressBar>("prgPosting");
    bar->setMax(10);
    bar->setValue(12);
    // A value above Max is held at Max.
    EXPECT_EQ(bar->Value(), 10);
}

TEST_F(Controls, MenusNestWithSeparatorsAccessKeysAndRunTimeStates) {
    auto& f = form();
    auto* file = f.addMenu("KD_File", "&File");
    auto* reports = f.addMenu("KD_Reports", "&Reports");
    auto* assets = file->add("KD_Assets", "&Assets");
    // The separator takes its own place among the submenu's actions, between the two items.
    file->addSeparator();
    auto* exitItem = file->add("KD_Exit", "E&xit");
    auto* pricing = reports->add("KD_Pricing", "Internal &Pricing");
    auto* fuel = pricing->add("KD_FuelPricing", "&Fuel");
    int assetClicks = 0, fuelClicks = 0;
    QObject::connect(assets, &MenuItem::Click, [&] { ++assetClicks; });
    QObject::connect(fuel, &MenuItem::Click, [&] { ++fuelClicks; });
    EXPECT_EQ(file->submenu()->actions().size(), 3);  // Assets, separator, Exit
    EXPECT_TRUE(file->submenu()->actions()[1]->isSeparator());
    EXPECT_EQ(f.menuItem("KD_FuelPricing"), fuel);
    // Caption keeps the '&' that marks the access key.
    EXPECT_EQ(exitItem->Caption(), "E&xit");
    // A "-" item is a bare line: no text for the style to draw beside it.
    auto* line = file->add("KD_Line", "-");
    EXPECT_TRUE(line->action()->isSeparator());
    EXPECT_TRUE(line->action()->text().isEmpty());
    EXPECT_EQ(line->Caption(), "-");
    assets->trigger();
    fuel->trigger();
    fuel->setVisible(false);
    // A hidden item's trigger raises no Click.
    fuel->trigger();
    assets->setEnabled(false);
    // A disabled item's trigger raises no Click either, so each counter stays at the 1 from its
    // first trigger.
    assets->trigger();
    EXPECT_EQ(assetClicks, 1);
    EXPECT_EQ(fuelClicks, 1);
    pricing->setEnabled(false);
    EXPECT_FALSE(pricing->action()->isEnabled());
    assets->setChecked(true);
    EXPECT_TRUE(assets->Checked());
    EXPECT_FALSE(fuel->Visible());
}

}  // namespace
}  // namespace fu::forms::test
