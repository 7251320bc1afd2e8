/*
 * Tests the text helpers in GenericTools. SqlQuote, StripBrackets, CapitalizedWords and
 * CapitalizeAt are pure functions, checked against tables of inputs and outputs. A small form,
 * whose TextBox runs CapitalizeWords from its Change handler, checks the in-place version: it must
 * keep the cursor where the user typed and must not set off Change again and again. SelectAllText
 * and ShowRereadError are checked through a loaded form and a scripted message box.
 */
#include <gtest/gtest.h>

#include "SharedTestSupport.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

using namespace fu::forms;

// Only apostrophes change, each doubled, so "''" becomes four of them; double quotes and non-ASCII
// letters pass through unchanged.
TEST(SqlQuote, DoublesEveryApostropheAndNothingElse) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"Vehicles", "Vehicles"},
        {"O'Brien", "O''Brien"},
        {"O'Brien's 'truck'", "O''Brien''s ''truck''"},
        {"''", "''''"},
        {"'", "''"},
        {"a \"quoted\" name", "a \"quoted\" name"},
        {"Ça'va", "Ça''va"},
    };
    for (const auto& c : cases) EXPECT_EQ(GenericTools::SqlQuote(c.in), c.out) << c.in;
}

// Each end is checked separately: "[Open" loses only its "[", "[[Name]]" keeps the inner pair, and
// brackets in the middle of the text stay.
TEST(StripBrackets, RemovesOneBracketAtEachEndOnlyWherePresent) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},   {"[Asset ID]", "Asset ID"}, {"Vehicles", "Vehicles"}, {"[", ""},           {"]", ""},
        {"[]", ""}, {"[[Name]]", "[Name]"},     {"[Open", "Open"},        {"Close]", "Close"}, {"a[b]c", "a[b]c"},
    };
    for (const auto& c : cases) EXPECT_EQ(GenericTools::StripBrackets(c.in), c.out) << c.in;
}

// The first letter of each word is raised and nothing is lowered, so "mcDonald" becomes
// "McDonald". Letters after a hyphen or after a digit are left alone, and accented letters are
// raised too.
TEST(CapitalizeWords, RaisesWordStartsAndLowersNothing) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"mcDonald oil", "McDonald Oil"},
        {"two  words", "Two  Words"},
        {" leading blank", " Leading Blank"},
        {"ALREADY UPPER", "ALREADY UPPER"},
        {"a", "A"},
        {"x-ray unit", "X-ray Unit"},
        {"3rd avenue", "3rd Avenue"},
        {"élan vital", "Élan Vital"},
    };
    for (const auto& c : cases) EXPECT_EQ(GenericTools::CapitalizedWords(c.in), c.out) << c.in;
}

// Positions count from 1: position 2 of "abc" is the b, and position 3 is the last character.
TEST(CapitalizeAt, UpperCasesTheOneCharacterAtThePosition) {
    std::string t = "abc";
    GenericTools::CapitalizeAt(2, t, 3);
    EXPECT_EQ(t, "aBc");
    GenericTools::CapitalizeAt(1, t, 3);
    EXPECT_EQ(t, "ABc");
    GenericTools::CapitalizeAt(3, t, 3);
    EXPECT_EQ(t, "ABC");
}

class frmTextProbe : public Form {
public:
    frmTextProbe() : Form("frmTextProbe") {
        Text1 = add<TextBox>("Text1");
        // The counter records every Change event, including any that CapitalizeWords causes when
        // it writes the text back.
        connect(Text1, &TextBox::Change, this, [this] {
            ++changes;
            GenericTools::CapitalizeWords(*Text1);
        });
    }
    TextBox* Text1;
    int changes = 0;
};

class TextFieldServices : public SharedTest {};

TEST_F(TextFieldServices, CapitalizeWordsInTheChangeEventKeepsTheCursor) {
    auto& f = Forms::get<frmTextProbe>();
    f.Load();
    f.Text1->setText("two  words");
    EXPECT_EQ(f.Text1->Text(), "Two  Words");
    // The user types in the middle of the text: the cursor stays after the typed letter.
    f.Text1->setSelStart(4);
    // Inserting " x" at position 4 gives "Two  x Words", which the handler raises to "Two  X
    // Words"; the cursor should then be at 4 + 2 = 6.
    f.Text1->setSelText(" x");
    EXPECT_EQ(f.Text1->Text(), "Two  X Words");
    EXPECT_EQ(f.Text1->SelStart(), 6);
    // Writing the capitalised text back may raise Change again, but the count must stay small,
    // which shows the handler does not loop.
    EXPECT_LE(f.changes, 4) << "putting the capitalised text back must not run Change without end";
}

TEST_F(TextFieldServices, SelectAllTextSelectsTheWholeText) {
    auto& f = Forms::get<frmTextProbe>();
    f.Load();
    f.Text1->setText("Élan Vital");
    f.Text1->setSelStart(3);
    GenericTools::SelectAllText(*f.Text1);
    EXPECT_EQ(f.Text1->SelStart(), 0);
    // SelLength counts characters rather than bytes: "Élan Vital" is 10 characters, although É
    // takes two bytes in UTF-8.
    EXPECT_EQ(f.Text1->SelLength(), 10);
    EXPECT_EQ(f.Text1->SelText(), "Élan Vital");
}

TEST_F(TextFieldServices, ShowRereadErrorNamesTheRecord) {
    // The record number is placed into the text of an information box.
    dialogs->expectMsgBox("Internal Error: Unable to re-read record #42.", MbInformation, IdOK);
    GenericTools::ShowRereadError(42);
}

}  // namespace
}  // namespace shared_test
