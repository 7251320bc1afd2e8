// List boxes from the keyboard, keys given as the window system gives them: an entry's
// whole name typed, blanks included, selects it and leaves the list closed, so the Tab
// and the keys after it reach the next box; the list opens on F4 and Alt+Down only, and
// Tab from the open list keeps the entry highlighted there and goes on.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListBoxKeys.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::test {
namespace {

using fu::test::pressWindowKey;

// Text typed as the keyboard gives it: a capital with Shift pressed before it and
// released after it.
void typeKeys(QWidget* window, const QString& text) {
    for (QChar c : text) {
        const bool capital = c.isUpper();
        if (capital) fu::test::pressWindowKey(window, Qt::Key_Shift, Qt::ShiftModifier);
        pressWindowKey(window, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(),
                       capital ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

// Counts the times a list box's list was shown.
class ListShown : public QObject {
public:
    explicit ListShown(QComboBox* box) { box->view()->window()->installEventFilter(this); }
    int times = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++times;
        return false;
    }
};

// A task line's window: the task type (a data combo of names with blanks), its cost, a
// fuel (a plain drop-down list), a drive (the drive list), a table (a drop-down combo,
// whose text is typed), and a last box.
class frmLine : public Form {
public:
    frmLine() : Form("frmLine") {
        resize(420, 300);
        dcTypes = add<DataCombo>("dcTypes");
        txtCost = add<TextBox>("txtCost");
        cboFuel = add<ComboBox>("cboFuel");
        drvData = add<DriveList>("drvData");
        cboTable = new ComboBox(client(), "cboTable", ComboBox::DropDownCombo);
        txtLast = add<TextBox>("txtLast");
        int top = 10;
        for (QWidget* w : std::initializer_list<QWidget*>{dcTypes, txtCost, cboFuel, drvData, cboTable, txtLast}) {
            w->setGeometry(10, top, 250, 26);
            top += 34;
        }
        dcTypes->setItems(
            {{"1", "Brake Inspection"}, {"2", "Oil And Filter Change"}, {"3", "Oil Change"}, {"4", "Tire Rotation"}});
        for (const char* fuel : {"Diesel", "Unleaded Gasoline", "Unleaded Premium"}) cboFuel->AddItem(fuel);
        for (const char* table : {"Vehicles", "Vehicle Classes"}) cboTable->AddItem(table);
    }
    DataCombo* dcTypes;
    TextBox* txtCost;
    ComboBox* cboFuel;
    DriveList* drvData;
    ComboBox* cboTable;
    TextBox* txtLast;
};

class ListBoxes : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        setDriveRootsProvider([] { return std::vector<std::string>{"/", "/home/clerk", "/media/usb stick"}; });
    }
    void TearDown() override {
        setDriveRootsProvider({});
        FormsTest::TearDown();
    }
    static frmLine& open() {
        auto& f = Forms::get<frmLine>();
        f.Show();
        f.activateWindow();
        settle();
        return f;
    }
    static std::string focused() {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (Control* c = asControl(w)) return c->Name();
        return "";
    }
};

// Each list box takes a whole name typed at once (what a clerk types ahead, without
// waiting for any window), blanks and all, in any case; the list stays closed and the Tab
// and what follows it reach the next box.
TEST_F(ListBoxes, AWholeNameTypedSelectsItsEntryAndTheKeysAfterItReachTheNextBox) {
    struct Case {
        const char* what;
        std::function<QComboBox*(frmLine&)> box;
        QString typed;
        std::string selected;
        std::string next;
    } cases[] = {
        {"a data combo", [](frmLine& f) { return f.dcTypes; }, "Oil And Filter Change", "Oil And Filter Change",
         "txtCost"},
        {"a data combo, the shorter name", [](frmLine& f) { return f.dcTypes; }, "oil change", "Oil Change", "txtCost"},
        {"a drop-down list", [](frmLine& f) { return f.cboFuel; }, "unleaded premium", "Unleaded Premium", "drvData"},
        {"the drive list", [](frmLine& f) { return f.drvData; }, "/media/usb stick", "/media/usb stick", "cboTable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = open();
        QComboBox* box = c.box(f);
        ListShown shown(box);
        dynamic_cast<Control*>(box)->SetFocus();
        settle();
        typeKeys(&f, c.typed);
        pressWindowKey(&f, Qt::Key_Tab);
        typeKeys(&f, "12");
        settle();
        EXPECT_EQ(box->currentText().toStdString(), c.selected);
        EXPECT_EQ(shown.times, 0) << "the list opened";
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_EQ(focused(), c.next);
        if (box == f.dcTypes) {
            EXPECT_EQ(f.txtCost->Text(), "12");
        }
        f.Unload();
        settle();
    }
}

// A character that no name goes on with starts the name over at the next entry that
// begins with it; a character no entry begins with changes nothing. Leaving the box
// starts over.
TEST_F(ListBoxes, ACharacterNoNameGoesOnWithStartsTheNameOver) {
    auto& f = open();
    f.dcTypes->SetFocus();
    settle();
    typeKeys(&f, "Oil");
    settle();
    EXPECT_EQ(f.dcTypes->Text(), "Oil And Filter Change");
    typeKeys(&f, "t");
    settle();
    EXPECT_EQ(f.dcTypes->Text(), "Tire Rotation");
    EXPECT_EQ(ListBoxKeys::typedSoFar(f.dcTypes).toStdString(), "t");
    typeKeys(&f, "x");
    settle();
    EXPECT_EQ(f.dcTypes->Text(), "Tire Rotation");
    pressWindowKey(&f, Qt::Key_Tab);
    pressWindowKey(&f, Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(focused(), "dcTypes");
    typeKeys(&f, "b");
    settle();
    EXPECT_EQ(f.dcTypes->Text(), "Brake Inspection");
    f.Unload();
}

// The list opens on F4 and on Alt+Down, not on a blank; in the open list a name typed
// moves the highlight, and Tab keeps the entry highlighted there, closes the list and
// goes on to the next box, where the keys after it arrive.
TEST_F(ListBoxes, TheListOpensOnF4OrAltDownAndTabFromItKeepsTheHighlightedEntry) {
    struct Case {
        const char* how;
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"F4", Qt::Key_F4, Qt::NoModifier}, {"Alt+Down", Qt::Key_Down, Qt::AltModifier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto& f = open();
        f.dcTypes->SetFocus();
        settle();
        typeKeys(&f, " ");
        settle();
        EXPECT_FALSE(f.dcTypes->view()->isVisible()) << "a blank opened the list";
        pressWindowKey(&f, c.key, c.modifiers);
        settle();
        ASSERT_TRUE(f.dcTypes->view()->isVisible());
        typeKeys(&f, "Oil Change");
        pressWindowKey(&f, Qt::Key_Tab);
        typeKeys(&f, "7");
        settle();
        EXPECT_FALSE(f.dcTypes->view()->isVisible());
        EXPECT_EQ(f.dcTypes->Text(), "Oil Change");
        EXPECT_EQ(focused(), "txtCost");
        EXPECT_EQ(f.txtCost->Text(), "7");
        f.Unload();
        settle();
    }
}

// A drop-down combo takes its text typed, blanks included; Down opens its list.
TEST_F(ListBoxes, ADropDownComboTakesItsTextAndDownOpensItsList) {
    auto& f = open();
    f.cboTable->SetFocus();
    settle();
    typeKeys(&f, "Vehicle Classes");
    settle();
    EXPECT_EQ(f.cboTable->Text(), "Vehicle Classes");
    EXPECT_FALSE(f.cboTable->view()->isVisible());
    pressWindowKey(&f, Qt::Key_Down);
    settle();
    EXPECT_TRUE(f.cboTable->view()->isVisible());
    f.cboTable->hidePopup();
    f.Unload();
}

// A locked list box takes no name.
TEST_F(ListBoxes, ALockedListBoxKeepsItsEntry) {
    auto& f = open();
    f.dcTypes->setBoundText("4");
    f.dcTypes->setLocked(true);
    f.dcTypes->SetFocus();
    settle();
    typeKeys(&f, "Oil");
    settle();
    EXPECT_EQ(f.dcTypes->Text(), "Tire Rotation");
    f.Unload();
}

}  // namespace
}  // namespace fu::forms::test
