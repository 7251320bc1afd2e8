/*
 * Builds the controls detail windows share on a twip grid. AddPrompt and AddRowBox put a label and
 * a box on RowTop(row), AddNotesFrame nests a scrolling box in a frame, and AddAuditLabels lays
 * out the four Label4 elements in two columns. AuditField maps an order and an index to a field
 * name. ShowAudit and BindAudit both use it, so each label's place and its field stay matched. The
 * number helpers share NumberKeyAllowed, whose verdict the KeyPress filters turn into a dropped
 * key.
 */
#include "shared/DetailControls.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/ValueFormat.h"

using namespace fu::forms;

namespace DetailControls {
namespace {

// The character code of Backspace as KeyPress reports it; it always passes the number filter.
constexpr int kBackspace = 8;

// The audit grid: a column for the creation and one for the last update, two lines
// each; prompts to the left of their labels.
constexpr int kAuditColumnWidth = 2900;
constexpr int kAuditLabelLeft = 1200;
// Wide enough for the widest value, a date with its time ("12/31/2026 12:59:59 PM").
constexpr int kAuditLabelWidth = 1800;
// The prompt fills the gap from kPromptLeft to 30 twips short of the label: 1200 - 120 - 30 =
// 1050.
constexpr int kAuditPromptWidth = kAuditLabelLeft - kPromptLeft - 30;

// Date slots are the even indexes under DateFirst and the odd ones under UserFirst. For UserFirst
// index 1: (1 % 2 == 0) is false, order == DateFirst is false, so the result is true.
bool isAuditDate(AuditOrder order, int index) { return (index % 2 == 0) == (order == AuditOrder::DateFirst); }

// The column (0 creation, 1 last update) and the line of Label4(index).
int auditColumn(AuditOrder order, int index) { return order == AuditOrder::DateFirst ? index / 2 : index % 2; }
int auditLine(AuditOrder order, int index) { return order == AuditOrder::DateFirst ? index % 2 : index / 2; }

Label* addAuditPrompt(Form& form, int index, const std::string& caption, int column, int top) {
    auto* prompt = form.add<Label>("lblAudit");
    prompt->setIndex(index);
    prompt->setCaption(caption);
    prompt->Move(kPromptLeft + column * kAuditColumnWidth, top, kAuditPromptWidth, 300);
    return prompt;
}

Label* addAuditLabel(Form& form, AuditOrder order, int index, int row) {
    auto* label = form.add<Label>("Label4");
    label->setIndex(index);
    // The label's line is added to the starting row, so the audit block covers rows row and row +
    // 1.
    label->Move(kAuditLabelLeft + auditColumn(order, index) * kAuditColumnWidth, RowTop(row + auditLine(order, index)),
                kAuditLabelWidth, 300);
    return label;
}

}  // namespace

Label* AddPrompt(Form& form, const std::string& name, const std::string& caption, int row, int index) {
    auto* label = form.add<Label>(name);
    if (index >= 0) label->setIndex(index);
    label->setCaption(caption);
    label->Move(kPromptLeft, RowTop(row), 1800, 300);
    return label;
}

TextBox* AddRowBox(Form& form, const std::string& name, const std::string& prompt, int row, int maxLength, int width,
                   const PromptName& promptName) {
    // An empty promptName.name falls back to "lbl" + name, so a box txtCode gets lblCode. The
    // default index -1 keeps the prompt out of any array.
    AddPrompt(form, promptName.name.empty() ? "lbl" + name : promptName.name, prompt, row, promptName.index);
    auto* box = form.add<TextBox>(name);
    box->Move(kBoxLeft, RowTop(row), width, kBoxHeight);
    if (maxLength > 0) box->setMaxLength(maxLength);
    return box;
}

TextBox* AddNotesFrame(Form& form, const std::string& frameName, const std::string& caption, const std::string& boxName,
                       int row, int maxLength, Frame** frameOut) {
    auto* frame = form.add<Frame>(frameName);
    frame->setCaption(caption);
    frame->Move(kPromptLeft, RowTop(row), 5500, 1000);
    // The box's parent is the frame, so its 120/240 position is measured inside the frame, not the
    // form.
    auto* box = new TextBox(frame, boxName, TextBox::MultiLine, TextBox::ScrollVertical);
    box->Move(120, 240, 5200, 660);
    if (maxLength > 0) box->setMaxLength(maxLength);
    if (frameOut) *frameOut = frame;
    return box;
}

void CreateButtons(Form& form, CommandButton*& ok, CommandButton*& cancel) {
    ok = form.add<CommandButton>("OKButton");
    ok->setCaption("&OK");
    cancel = form.add<CommandButton>("CancelButton");
    cancel->setCaption("Cancel");
}

std::string AuditField(AuditOrder order, int index) {
    static const char* const kDateFirst[] = {"Date Created", "Created By", "Last Updated", "Updated By"};
    static const char* const kUserFirst[] = {"Created By", "Date Created", "Updated By", "Last Updated"};
    if (index < 0 || index > 3) return {};
    return order == AuditOrder::DateFirst ? kDateFirst[index] : kUserFirst[index];
}

std::vector<Label*> AddAuditLabels(Form& form, int row, AuditOrder order) {
    std::vector<Label*> labels;
    if (order == AuditOrder::DateFirst) {
        // DateFirst gives each column a single heading, so the user line below each date has no
        // prompt of its own.
        addAuditPrompt(form, 0, "Date Created:", 0, RowTop(row));
        addAuditPrompt(form, 1, "Last Updated:", 1, RowTop(row));
        for (int i = 0; i < 4; ++i) labels.push_back(addAuditLabel(form, order, i, row));
        return labels;
    }
    for (int i = 0; i < 4; ++i) {
        // Under UserFirst each label gets a prompt at its own column and line, captioned with its
        // field name and a colon.
        addAuditPrompt(form, i, AuditField(order, i) + ":", auditColumn(order, i), RowTop(row + auditLine(order, i)));
        labels.push_back(addAuditLabel(form, order, i, row));
    }
    return labels;
}

void ShowAudit(const std::vector<Label*>& labels, fu::dao::Recordset& rs, AuditOrder order) {
    for (int i = 0; i < static_cast<int>(labels.size()) && i < 4; ++i) {
        const fu::db::Variant v = rs.value(AuditField(order, i));
        if (v.isNull())
            labels[i]->setCaption("");
        else
            labels[i]->setCaption(isAuditDate(order, i) ? fu::sys::generalDate(v.toDate()) : v.toText());
    }
}

void BindAudit(DataControl& data, const ControlArray<Label>& labels, AuditOrder order) {
    for (int i = 0; i < 4; ++i) data.bind(labels(i), AuditField(order, i));
}

bool NumberKeyAllowed(int keyAscii, NumberKeys keys, const std::string& text, const std::string& selected) {
    // Digits and Backspace pass under every NumberKeys. Any other key except '.' is refused.
    if (keyAscii == kBackspace || (keyAscii >= '0' && keyAscii <= '9')) return true;
    if (keyAscii != '.') return false;
    switch (keys) {
        case NumberKeys::Digits:
            return false;
        case NumberKeys::DigitsAndPoint:
            return true;
        case NumberKeys::OneDecimalPoint:
            // A point passes when the text has none yet, or when the selection it replaces holds
            // one. With text "12.5" and ".5" selected, a new point is let in.
            return text.find('.') == std::string::npos || selected.find('.') != std::string::npos;
    }
    return false;
}

std::string NotANumberMessage(const std::string& field, bool wholeNumber) {
    return "The " + field + " must be a number, such as " + (wholeNumber ? "125" : "1234.50") + ". Please check.";
}

bool CheckBoundNumbers(DataControl& data) {
    const auto bad = data.firstUnreadableNumber();
    if (!bad) return true;
    MsgBox(NotANumberMessage(bad->field, bad->wholeNumber), MbExclamation);
    if (auto* c = dynamic_cast<Control*>(bad->control)) c->SetFocus();
    return false;
}

void FilterNumberKeys(TextBox* box, NumberKeys keys) {
    QObject::connect(box, &TextBox::KeyPress, box, [box, keys](int& keyAscii) {
        if (NumberKeyAllowed(keyAscii, keys, box->Text(), box->SelText())) return;
        // Zeroing the by-reference keyAscii is how the handler drops the key.
        keyAscii = 0;
        Beep();
    });
}

void FilterNumberKeys(MaskedBox* box, NumberKeys keys) {
    QObject::connect(box, &MaskedBox::KeyPress, box, [box, keys](int& keyAscii) {
        if (NumberKeyAllowed(keyAscii, keys, box->DisplayText(), box->selectedText().toStdString())) return;
        keyAscii = 0;
        Beep();
    });
}

}  // namespace DetailControls
