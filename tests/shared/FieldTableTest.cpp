// A detail window's field table: one line per field, shown, stored and checked by the kit
// for DAO and ADO records alike.
#include <gtest/gtest.h>

#include <QApplication>

#include <stdexcept>
#include <string>
#include <vector>

#include "DaoTestSupport.h"
#include "platform/db/ado/Ado.h"
#include "platform/db/dao/TableDef.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "shared/FieldTable.h"
#include "shared/GenericADO.h"

namespace shared_test {
namespace {

using namespace fu::forms;
using FieldValues::EmptyBox;
using fu::db::Variant;

// One control of each kind the detail windows use.
class frmReading : public Form {
public:
    // Names each control as the field lines do, since FieldTable finds a line's control by its
    // name in the form and refuses a name that has none.
    frmReading() : Form("frmReading") {
        resize(400, 400);
        Text1 = add<TextBox>("Text1");
        Text2 = add<TextBox>("Text2");
        Text3 = add<TextBox>("Text3");
        Text4 = add<TextBox>("Text4");
        MaskedEdit1 = add<MaskedBox>("MaskedEdit1");
        MaskedEdit2 = add<MaskedBox>("MaskedEdit2");
        Text5 = add<TextBox>("Text5");
        Text6 = add<TextBox>("Text6");
        Text7 = add<TextBox>("Text7");
        FuelCombo = add<DataCombo>("FuelCombo");
        // Each item pairs a bound value with the text shown; the table reads and stores the bound
        // value, 4 for Unleaded.
        FuelCombo->setItems({{"3", "Diesel"}, {"4", "Unleaded"}});
        lblTaken = add<Label>("lblTaken");
        Check1 = add<CheckBox>("Check1");
        Combo1 = add<ComboBox>("Combo1");
        for (const char* connector : {"AND", "OR"}) Combo1->AddItem(connector);
        Text9 = add<TextBox>("Text9");
    }
    TextBox *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text9;
    MaskedBox *MaskedEdit1, *MaskedEdit2;
    DataCombo* FuelCombo;
    Label* lblTaken;
    CheckBox* Check1;
    ComboBox* Combo1;
};

// clang-format off
constexpr FieldLine kFields[] = {
    // control       column     kind                                                          format
    {"Text1",        "ID",      FieldKind::Shown()},
    {"Text2",        "Code",    FieldKind::Text(EmptyBox::EmptyText)},
    {"Text3",        "Notes",   FieldKind::Text()},
    {"Text4",        "Taken",   FieldKind::Date()},
    {"MaskedEdit1",  "Mileage", FieldKind::Number(6, EmptyBox::Zero, FieldKind::Reads::Decimal), "#####0.0",
                                {"You forgot to fill in the mileage."}, {"The mileage is not numeric. Please check."}},
    {"MaskedEdit2",  "Cost",    FieldKind::Money(),                                           "$#,##0.00;($#,##0.00)",
                                {}, {"The cost is not an amount."}},
    {"Text5",        "Units",   FieldKind::Quantity(EmptyBox::Null)},
    {"Text6",        "Line",    FieldKind::Whole(fu::sys::kIntegerMin, fu::sys::kIntegerMax, EmptyBox::Zero),
                                {}, {}, {"The line must be a whole number.", MbExclamation}},
    {"Text7",        "Secret",  FieldKind::Password()},
    {"FuelCombo",    "Fuel",    FieldKind::Text(EmptyBox::Keep)},
    {"lblTaken",     "Taken",   FieldKind::Shown()},
    {"Check1",       "Done",    FieldKind::Flag()},
    {"Combo1",       "Joined",  FieldKind::Text(EmptyBox::EmptyText)},
    {"Text9",        "Rank",    FieldKind::Whole(fu::sys::kLongMin, fu::sys::kLongMax, EmptyBox::Keep)},
};
// clang-format on

class FieldTableTest : public DaoSharedTest {
protected:
    // Makes the Readings table with an auto-numbered ID and one column for each column the field
    // lines use, adds its first row, ID 1, which every query below selects, then writes the values
    // the tests start from.
    void SetUp() override {
        DaoSharedTest::SetUp();
        using namespace fu::dao;
        auto db = DBEngine().OpenDatabase(path);
        auto td = db->CreateTableDef("Readings");
        const std::pair<const char*, int> columns[] = {{"Code", dbText},      {"Notes", dbMemo},    {"Taken", dbDate},
                                                       {"Mileage", dbDouble}, {"Cost", dbCurrency}, {"Units", dbSingle},
                                                       {"Line", dbInteger},   {"Secret", dbText},   {"Fuel", dbText},
                                                       {"Done", dbBoolean},   {"Joined", dbText},   {"Rank", dbLong}};
        auto id = td->CreateField("ID", dbLong);
        id->setAttributes(dbAutoIncrField);
        td->Fields().Append(id);
        for (const auto& [name, type] : columns) {
            auto f = td->CreateField(name, type, type == dbText ? 127 : 0);
            // Text and memo columns must take a zero-length value, since the EmptyText lines store
            // an empty string, not Null, in Code and Joined.
            if (type == dbText || type == dbMemo) f->setAllowZeroLength(true);
            td->Fields().Append(f);
        }
        db->TableDefs().Append(td);
        auto rs = db->OpenRecordset("Readings", dbOpenDynaset);
        rs->AddNew();
        rs->Fields("Notes").setValue(Variant("first"));
        rs->Update();
        rs->Close();
        db->Close();
        writeFirstValues();
    }

    // The row as the tests find it: what each kind shows.
    void writeFirstValues() {
        // Writes one value of each kind into row 1; SetUp calls it, and each pass of the
        // DAO-and-ADO test calls it again because the previous pass changed the row.
        auto db = fu::dao::DBEngine().OpenDatabase(path);
        auto rs = db->OpenRecordset("SELECT * FROM Readings WHERE ID = 1", fu::dao::dbOpenDynaset);
        rs->Edit();
        rs->Fields("Code").setValue(Variant("PK"));
        // Notes is Null, which its Text line shows as an empty box.
        rs->Fields("Notes").setValue(Variant());
        rs->Fields("Taken").setValue(Variant(fu::sys::DateTime::fromParts(2024, 3, 5, 14, 30, 0)));
        rs->Fields("Mileage").setValue(Variant(1234.5678912));
        // Currency is given in ten-thousandths: 123450 is 12.345, which checkShown expects, and
        // 12345000, the expected store of $1,234.50, is 1234.5.
        rs->Fields("Cost").setValue(Variant::currencyFromScaled(123450));
        rs->Fields("Units").setValue(Variant(12.3));
        rs->Fields("Line").setValue(Variant(7));
        rs->Fields("Secret").setValue(Variant("old"));
        rs->Fields("Fuel").setValue(Variant("4"));
        rs->Fields("Done").setValue(Variant(true));
        rs->Fields("Joined").setValue(Variant("OR"));
        rs->Fields("Rank").setValue(Variant(5));
        rs->Update();
        rs->Close();
        db->Close();
    }

    // The row as it is in the file now.
    Variant stored(const std::string& column) {
        // Opens its own snapshot so the value comes from the file after Update, not from a
        // recordset a test still holds.
        auto db = fu::dao::DBEngine().OpenDatabase(path);
        auto rs = db->OpenRecordset("SELECT * FROM Readings WHERE ID = 1", fu::dao::dbOpenSnapshot);
        const Variant v = rs->value(column);
        rs->Close();
        db->Close();
        return v;
    }
};

// Shows the row, takes the user's edits, and stores them through either interface.
template <class ShowAndStore>
void editThrough(frmReading& f, const FieldTable& table, ShowAndStore&& showAndStore) {
    // Hands showAndStore two generic lambdas, one showing the row and one typing the edits then
    // storing; being generic, they take a DAO or an ADO recordset, and showAndStore does the
    // opening, Edit, Update and closing around them.
    showAndStore([&](auto& rs) { table.Show(rs); },
                 [&](auto& rs) {
                     f.Text2->setText("");
                     f.Text3->setText("fresh");
                     f.Text4->setText("4/1/2025");
                     f.MaskedEdit1->setText("");
                     f.MaskedEdit2->setText("$1,234.50");
                     f.Text5->setText("");
                     f.Text6->setText("70000");         // beyond an Integer: as empty, 0
                     f.Text7->setText("");              // keeps the stored password
                     f.FuelCombo->setCurrentIndex(-1);  // keeps the stored fuel
                     f.Check1->setValue(Unchecked);
                     f.Combo1->setText("");
                     f.Text9->setText("x");  // no whole number: keeps the stored rank
                     table.Store(rs);
                 });
}

TEST_F(FieldTableTest, TheKitShowsAndStoresEachKindAlikeForDaoAndAdo) {
    // Runs the same field table and expectations first through DAO, then through ADO.
    for (const bool ado : {false, true}) {
        SCOPED_TRACE(ado ? "ADO" : "DAO");
        writeFirstValues();
        auto& f = Forms::get<frmReading>();
        // Constructing the table already applies each line's format to its masked box, before
        // anything is shown.
        const FieldTable table(f, kFields);
        EXPECT_EQ(f.MaskedEdit1->Format(), "#####0.0");
        // What Show puts in each control: the ID as text, the Date line's date without its time
        // while the Shown label gives date and time of the same column, nothing in the password
        // box, and the bound 4 in the fuel combo.
        const auto checkShown = [&] {
            EXPECT_EQ(f.Text1->Text(), "1");
            EXPECT_EQ(f.Text2->Text(), "PK");
            EXPECT_EQ(f.Text3->Text(), "");
            EXPECT_EQ(f.Text4->Text(), "3/5/2024");
            EXPECT_EQ(f.MaskedEdit1->Text(), "1234.567891");
            EXPECT_EQ(f.MaskedEdit2->Text(), "12.345");
            EXPECT_EQ(f.Text5->Text(), "12.3");
            EXPECT_EQ(f.Text6->Text(), "7");
            EXPECT_EQ(f.Text7->Text(), "");
            EXPECT_EQ(f.FuelCombo->BoundText(), "4");
            EXPECT_EQ(f.lblTaken->Caption(), "3/5/2024 2:30:00 PM");
            EXPECT_EQ(f.Check1->Value(), Checked);
            EXPECT_EQ(f.Combo1->Text(), "OR");
            EXPECT_EQ(f.Text9->Text(), "5");
        };
        if (ado) {
            // ADO opens a keyset recordset with pessimistic locks and stores into it with no Edit
            // call, where the DAO branch calls Edit before store; both end with Update.
            editThrough(f, table, [&](auto show, auto store) {
                std::shared_ptr<fu::ado::Connection> conn;
                ASSERT_TRUE(GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false));
                auto rs = std::make_shared<fu::ado::Recordset>();
                rs->Open("SELECT * FROM Readings WHERE ID = 1", conn, fu::ado::adOpenKeyset,
                         fu::ado::adLockPessimistic);
                show(*rs);
                checkShown();
                store(*rs);
                rs->Update();
                rs->Close();
                conn->Close();
            });
        } else {
            editThrough(f, table, [&](auto show, auto store) {
                auto db = fu::dao::DBEngine().OpenDatabase(path);
                auto rs = db->OpenRecordset("SELECT * FROM Readings WHERE ID = 1", fu::dao::dbOpenDynaset);
                show(*rs);
                checkShown();
                rs->Edit();
                store(*rs);
                rs->Update();
                rs->Close();
                db->Close();
            });
        }
        const std::pair<const char*, Variant> expected[] = {
            {"Code", Variant(std::string())},  // a code is never Null
            {"Notes", Variant("fresh")},
            {"Taken", Variant(fu::sys::DateTime::fromParts(2025, 4, 1))},
            {"Mileage", Variant(0.0)},
            {"Cost", Variant::currencyFromScaled(12345000)},
            {"Units", Variant()},
            {"Line", Variant(0)},
            {"Secret", Variant("old")},
            {"Fuel", Variant("4")},
            {"Done", Variant(false)},
            {"Joined", Variant(std::string())},
            {"Rank", Variant(5)},
        };
        for (const auto& [column, value] : expected) {
            const Variant v = stored(column);
            EXPECT_EQ(v, value) << column << ": " << v.debugText() << ", not " << value.debugText();
        }
        // Releases the window before the next pass asks Forms for it again.
        Forms::releaseAll();
    }
}

TEST_F(FieldTableTest, ATypedPasswordIsStoredAsANewHashEntry) {
    auto& f = Forms::get<frmReading>();
    const FieldTable table(f, kFields);
    auto db = fu::dao::DBEngine().OpenDatabase(path);
    auto rs = db->OpenRecordset("SELECT * FROM Readings WHERE ID = 1", fu::dao::dbOpenDynaset);
    table.Show(*rs);
    // A typed password is stored, unlike the empty box of the first test, which kept the stored
    // one.
    f.Text7->setText("Swordfish");
    rs->Edit();
    table.Store(*rs);
    rs->Update();
    rs->Close();
    db->Close();
    const std::string entry = stored("Secret").toText();
    // The stored text is a hash entry that verifies against the typed word, not the word itself.
    EXPECT_TRUE(fu::sys::PasswordHash::isHashEntry(entry)) << entry;
    EXPECT_TRUE(fu::sys::PasswordHash::verify(entry, "Swordfish"));
}

// A value that is only shown may be shown in a format of its own, in a box or a label
// alike, and stays as it is stored.
TEST_F(FieldTableTest, AShownLineWithAFormatShowsItsValueInItAndStoresNothing) {
    // clang-format off
    constexpr FieldLine kShown[] = {
        // control    column     kind                 format
        {"Text1",     "Taken",   FieldKind::Shown(),  "m/d/yy h:nn AM/PM"},
        {"lblTaken",  "Taken",   FieldKind::Shown(),  "d-mmm-yyyy"},
        {"Text2",     "Mileage", FieldKind::Shown(),  "#,##0.00"},
        {"Text3",     "Notes",   FieldKind::Shown(),  "m/d/yy h:nn AM/PM"},
        {"Text4",     "Code",    FieldKind::Shown(),  "m/d/yy"},
    };
    // clang-format on
    auto& f = Forms::get<frmReading>();
    // Every line here is Shown, each with a format that Show applies to a box or a label alike.
    const FieldTable table(f, kShown);
    auto db = fu::dao::DBEngine().OpenDatabase(path);
    auto rs = db->OpenRecordset("SELECT * FROM Readings WHERE ID = 1", fu::dao::dbOpenDynaset);
    table.Show(*rs);
    // Taken, 2024-03-05 14:30, becomes 3/5/24 2:30 PM and 5-Mar-2024 under the two formats;
    // Mileage 1234.5678912 under #,##0.00 rounds to 1,234.57.
    EXPECT_EQ(f.Text1->Text(), "3/5/24 2:30 PM");
    EXPECT_EQ(f.lblTaken->Caption(), "5-Mar-2024");
    EXPECT_EQ(f.Text2->Text(), "1,234.57");
    EXPECT_EQ(f.Text3->Text(), "") << "Null";
    EXPECT_EQ(f.Text4->Text(), "PK") << "a text that is no date stays as it is";
    // The box is changed before Store, yet the stored Taken below keeps its time, since Shown
    // lines store nothing.
    f.Text1->setText("1/1/2000");
    rs->Edit();
    table.Store(*rs);
    rs->Update();
    rs->Close();
    db->Close();
    EXPECT_EQ(stored("Taken"), Variant(fu::sys::DateTime::fromParts(2024, 3, 5, 14, 30, 0)));
}

// The checks run in table order: an empty required box, a date the date rule refuses,
// a number of the wrong form; each refusal shows its message and puts the focus into its
// box, and nothing after it is looked at.
TEST_F(FieldTableTest, ChecksRefuseInTableOrderAndPutTheFocusBack) {
    struct Case {
        const char* date;
        const char* mileage;
        const char* cost;
        const char* line;
        const char* message;  // nullptr: accepted
        int style;
        const char* focus;
    };
    // Text4, MaskedEdit1, MaskedEdit2 and Text6 are checked in table order, so the first case
    // shows only the date message though the mileage is empty too; a line message given with no
    // style shows as MbCritical, while the date rule's own messages use MbExclamation.
    const Case cases[] = {
        {"2/30/2024", "", "", "", "That is not a valid date. Please try again.", MbExclamation, "Text4"},
        {"3/1/1799", "12", "", "", "Year cannot be less than 1800. Please try again.", MbExclamation, "Text4"},
        {"", "", "", "", "You forgot to fill in the mileage.", MbCritical, "MaskedEdit1"},
        {"", "1,234", "", "", "The mileage is not numeric. Please check.", MbCritical, "MaskedEdit1"},
        {"", "12.5.1", "", "", "The mileage is not numeric. Please check.", MbCritical, "MaskedEdit1"},
        {"", "12.5", "12 dollars", "", "The cost is not an amount.", MbCritical, "MaskedEdit2"},
        {"", "12.5", "", "1.5", "The line must be a whole number.", MbExclamation, "Text6"},
        {"", "12.5", "", "40000", "The line must be a whole number.", MbExclamation, "Text6"},
        {"3/1/2024", "12.5", "($5.00)", "-3", nullptr, 0, nullptr},
    };
    // An empty date passes while an empty mileage fails its first message; 1,234 and 12.5.1 fail
    // the Decimal reading, 1.5 and 40000 the Whole line, and the last case passes a cost in
    // parentheses and a line of -3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "accepted");
        auto& f = Forms::get<frmReading>();
        const FieldTable table(f, kFields);
        f.Show();
        settle();
        // Focus starts in Text1, so finding it in the named box afterwards shows the refusal moved
        // it there.
        f.Text1->SetFocus();
        f.Text4->setText(c.date);
        f.MaskedEdit1->setText(c.mileage);
        f.MaskedEdit2->setText(c.cost);
        f.Text6->setText(c.line);
        if (c.message) dialogs->expectMsgBox(c.message, c.style, IdOK);
        // Check is true only when every line is accepted, and stops at the first refusal.
        EXPECT_EQ(table.Check(), c.message == nullptr);
        dialogs->verifyAllShown();
        if (c.focus) {
            settle();
            Control* focused = nullptr;
            // Walks up from the focused widget to the first one that is a control, since focus may
            // sit in a control's inner editor.
            for (QWidget* w = QApplication::focusWidget(); w && !focused; w = w->parentWidget()) focused = asControl(w);
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->Name(), c.focus);
        }
        Forms::releaseAll();
        settle();
    }
    // One line's checks alone.
    auto& f = Forms::get<frmReading>();
    const FieldTable table(f, kFields);
    f.Text4->setText("2/30/2024");
    // Check with a name checks that line alone: the bad date in Text4 is not looked at, an empty
    // cost has no required message and passes, an empty mileage does not, and a name with no line
    // throws logic_error.
    EXPECT_TRUE(table.Check("MaskedEdit2"));
    dialogs->expectMsgBox("You forgot to fill in the mileage.", MbCritical, IdOK);
    EXPECT_FALSE(table.Check("MaskedEdit1"));
    EXPECT_THROW(table.Check("Text10"), std::logic_error);
}

// Two option buttons of one group stand for the values of a text field: "D" sets the
// second, any other value (Null and other case included) the first, the group's
// otherwise button; the button that is set stores its value.
TEST_F(FieldTableTest, AnOptionGroupShowsAndStoresTheValueOfItsSetButton) {
    class frmOrder : public Form {
    public:
        // Both buttons sit in Frame1, making them one group.
        frmOrder() : Form("frmOrder") {
            auto* frame = add<Frame>("Frame1");
            Option1 = add<OptionButton>("Option1", frame);
            Option2 = add<OptionButton>("Option2", frame);
        }
        OptionButton *Option1, *Option2;
    };
    // clang-format off
    constexpr FieldLine kOrder[] = {
        {"Option1", "Code", FieldKind::Option("A", true)},
        {"Option2", "Code", FieldKind::Option("D")},
    };
    // clang-format on
    struct Case {
        Variant stored;
        bool second;
    };
    // Option2 stands for D and Option1, marked as the otherwise button, for A; only an exact D
    // sets Option2, so Null, lower-case d and x set Option1 as A does.
    const Case cases[] = {
        {Variant("D"), true}, {Variant("A"), false}, {Variant(), false}, {Variant("d"), false}, {Variant("x"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.debugText());
        frmOrder f;
        const FieldTable table(f, kOrder);
        auto db = fu::dao::DBEngine().OpenDatabase(path);
        auto rs = db->OpenRecordset("SELECT * FROM Readings WHERE ID = 1", fu::dao::dbOpenDynaset);
        rs->Edit();
        rs->Fields("Code").setValue(c.stored);
        rs->Update();
        table.Show(*rs);
        EXPECT_EQ(f.Option1->Value(), !c.second);
        EXPECT_EQ(f.Option2->Value(), c.second);
        // The user picks the other button.
        (c.second ? f.Option1 : f.Option2)->setValue(true);
        rs->Edit();
        // Store writes the value of the set button, which the test flipped, so the opposite code
        // comes back.
        table.Store(*rs);
        rs->Update();
        rs->Close();
        db->Close();
        EXPECT_EQ(stored("Code"), Variant(c.second ? "A" : "D"));
    }
    // An option line needs an option button.
    frmReading f;
    const FieldLine onText[] = {{"Text2", "Code", FieldKind::Option("A")}};
    // An Option line on a text box is refused when the table is made.
    EXPECT_THROW(FieldTable(f, onText), std::logic_error);
}

// A line the window's controls cannot carry is the window's own fault, found when the
// window is made.
TEST_F(FieldTableTest, ALineTheWindowCannotCarryIsRefusedByName) {
    struct Case {
        FieldLine field;
        const char* says;
    };
    const Case cases[] = {
        {{"Text10", "Notes", FieldKind::Text()}, "No control frmReading.Text10 for the field Notes"},
        {{"lblTaken", "Notes", FieldKind::Text()}, "frmReading.lblTaken cannot show its field's kind"},
        {{"Text3", "Notes", FieldKind::Text(), "##0.0"}, "frmReading.Text3 has a format but is no masked box"},
    };
    for (const auto& c : cases) {
        auto& f = Forms::get<frmReading>();
        try {
            // A table of the one line, built through a span; building it alone raises the error
            // whose text is compared.
            const FieldTable table(f, std::span<const FieldLine>(&c.field, 1));
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
        Forms::releaseAll();
    }
    auto& f = Forms::get<frmReading>();
    const FieldLine twice[] = {{"Text3", "Notes", FieldKind::Text()}, {"Text3", "Code", FieldKind::Text()}};
    // The same control on two lines is refused too.
    EXPECT_THROW(FieldTable(f, twice), std::logic_error);
}

// A cost whose text of blanks is 0, and a whole number of digits only (no blanks, no
// sign): what each text stores, and whether its check takes it.
TEST_F(FieldTableTest, AmountsTakeBlanksAsZeroAndDigitsOnlyTakeNothingElse) {
    // clang-format off
    constexpr FieldLine kLines[] = {
        {"Text5", "Mileage", FieldKind::Number(6, EmptyBox::Null, FieldKind::Reads::Amount), {}, {},
                             {"The cost is not numeric."}},
        {"Text6", "Line",    FieldKind::Whole(0, fu::sys::kIntegerMax, EmptyBox::Zero, FieldKind::Reads::Digits), {}, {},
                             {"The line is not numeric."}},
    };
    // clang-format on
    struct Case {
        const char* amount;
        const char* line;
        Variant storedAmount;
        Variant storedLine;
        bool amountTaken;
        bool lineTaken;
    };
    // Text5 reads an amount and stores Null when empty; Text6 reads digits only and stores 0 when
    // empty. Blanks count as 0.0 for the amount and a dollar sign and comma are read, while a
    // blank or sign before 7 and 70000 past kIntegerMax are refused for the line.
    const Case cases[] = {
        {"", "", Variant(), Variant(0), true, true},
        {"   ", "7", Variant(0.0), Variant(7), true, true},
        {"12.5", " 7", Variant(12.5), Variant(0), true, false},
        {"$1,234.50", "+7", Variant(1234.5), Variant(0), true, false},
        {"12 dollars", "70000", Variant(), Variant(0), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.amount + "\" \"" + c.line + "\"");
        auto& f = Forms::get<frmReading>();
        const FieldTable table(f, kLines);
        f.Text5->setText(c.amount);
        f.Text6->setText(c.line);
        if (!c.amountTaken) dialogs->expectMsgBox("The cost is not numeric.", MbCritical, IdOK);
        // Each Check names one line, so each shows at most its own message, queued just before it.
        EXPECT_EQ(table.Check("Text5"), c.amountTaken);
        if (!c.lineTaken) dialogs->expectMsgBox("The line is not numeric.", MbCritical, IdOK);
        EXPECT_EQ(table.Check("Text6"), c.lineTaken);
        dialogs->verifyAllShown();
        {
            auto db = fu::dao::DBEngine().OpenDatabase(path);
            auto rs = db->OpenRecordset("SELECT * FROM Readings WHERE ID = 1", fu::dao::dbOpenDynaset);
            rs->Edit();
            // Store runs even where Check refused, and a refused text stores the line's empty
            // value: Null for 12 dollars, 0 for the line.
            table.Store(*rs);
            rs->Update();
            rs->Close();
            db->Close();
        }
        EXPECT_EQ(stored("Mileage"), c.storedAmount) << stored("Mileage").debugText();
        EXPECT_EQ(stored("Line"), c.storedLine) << stored("Line").debugText();
        Forms::releaseAll();
    }
}

}  // namespace
}  // namespace shared_test
