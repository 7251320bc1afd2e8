/*
 * Builds the controls that reference detail windows share: labelled text boxes stacked by row, a
 * framed notes box, the four audit labels in two columns, and OK and Cancel at the top right. Rows
 * are kRow apart from kTop, so each helper needs only a row index to line up with the others.
 */
#include "reference/ReferenceControls.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"

using namespace fu::forms;

namespace ReferenceControls {

namespace {
// Row n sits at kTop + n * kRow; for example, row 2 is at 120 + 840 = 960.
constexpr int kRow = 420;
constexpr int kTop = 120;
}  // namespace

// A maxLength of 0 or less skips setMaxLength, leaving the box's own limit.
TextBox* AddField(Form& form, const std::string& name, const std::string& prompt, int row, int maxLength,
                  int tabIndex) {
    auto* label = form.add<Label>("lbl" + name);
    label->setCaption(prompt);
    label->Move(120, kTop + row * kRow, 1800, 300);
    auto* box = form.add<TextBox>(name);
    box->Move(2000, kTop + row * kRow, 3600, 315);
    if (maxLength > 0) box->setMaxLength(maxLength);
    box->setTabIndex(tabIndex);
    return box;
}

TextBox* AddNotes(Form& form, const std::string& frameName, const std::string& caption, const std::string& boxName,
                  int row, int maxLength, int tabIndex, Frame** frameOut) {
    auto* frame = form.add<Frame>(frameName);
    frame->setCaption(caption);
    frame->Move(120, kTop + row * kRow, 5500, 1000);
    // The box is a child of the frame, so its 120,240 position is inside the frame, not the form.
    auto* box = new TextBox(frame, boxName, TextBox::MultiLine, TextBox::ScrollVertical);
    box->Move(120, 240, 5200, 660);
    if (maxLength > 0) box->setMaxLength(maxLength);
    box->setTabIndex(tabIndex);
    // frameOut is optional and is written only when given.
    if (frameOut) *frameOut = frame;
    return box;
}

std::vector<Label*> AddAuditLabels(Form& form, int row) {
    static const char* const kPrompts[] = {"Created By", "Date Created", "Updated By", "Last Updated"};
    std::vector<Label*> labels;
    for (int i = 0; i < 4; ++i) {
        auto* prompt = form.add<Label>("lblAudit");
        prompt->setIndex(i);
        prompt->setCaption(std::string(kPrompts[i]) + ":");
        // i % 2 picks the column and i / 2 the row. For example, i = 3 lands at left 3020, one row
        // below row.
        prompt->Move(120 + (i % 2) * 2900, kTop + (row + i / 2) * kRow, 1200, 300);
        // All value labels share the name Label4 and differ by index. Only these, not the prompts,
        // are returned.
        auto* value = form.add<Label>("Label4");
        value->setIndex(i);
        value->Move(1350 + (i % 2) * 2900, kTop + (row + i / 2) * kRow, 1500, 300);
        labels.push_back(value);
    }
    return labels;
}

void AddButtons(Form& form, CommandButton*& ok, CommandButton*& cancel) {
    ok = form.add<CommandButton>("OKButton");
    ok->setCaption("&OK");
    ok->Move(6000, kTop, 1100, 375);
    cancel = form.add<CommandButton>("CancelButton");
    cancel->setCaption("Cancel");
    cancel->Move(6000, kTop + 480, 1100, 375);
}

}  // namespace ReferenceControls
