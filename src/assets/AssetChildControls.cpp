/*
 * Builds the controls that the asset's child windows share, at fixed positions measured from
 * RowTop: prompts on the left, an audit block of two prompts and four value labels, and OK with
 * Cancel on the right. AddAuditLabels returns the value labels in the order in which ShowAudit
 * fills them, so the two must be kept in step.
 */
#include "assets/AssetChildControls.h"

#include "assets/AssetFieldText.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

using namespace fu::forms;

namespace AssetChildControls {

// An index of -1 leaves the label without an index. Row 2 gives a top of 120 + 2 × 420 = 960.
Label* AddPrompt(Form& form, const std::string& name, const std::string& prompt, int row, int index) {
    auto* label = form.add<Label>(name);
    if (index >= 0) label->setIndex(index);
    label->setCaption(prompt);
    label->Move(120, RowTop(row), 1800, 300);
    return label;
}

std::vector<Label*> AddAuditLabels(Form& form, int row) {
    static const char* const kPrompts[] = {"Date Created:", "Last Updated:"};
    std::vector<Label*> labels;
    // The two prompts share the name lblAudit and are told apart by index; the second sits 2900 to
    // the right of the first.
    for (int i = 0; i < 2; ++i) {
        auto* prompt = form.add<Label>("lblAudit");
        prompt->setIndex(i);
        prompt->setCaption(kPrompts[i]);
        prompt->Move(120 + i * 2900, RowTop(row), 1200, 300);
    }
    // Date beside the prompt, user below it.
    for (int i = 0; i < 4; ++i) {
        auto* value = form.add<Label>("Label4");
        value->setIndex(i);
        // i / 2 picks the column and i % 2 the row. Label4(0) sits at 1350 on the row and
        // Label4(1) below it; Label4(2) sits at 4250 and Label4(3) below that.
        value->Move(1350 + (i / 2) * 2900, RowTop(row + i % 2), 1500, 300);
        labels.push_back(value);
    }
    return labels;
}

void ShowAudit(const std::vector<Label*>& labels, fu::dao::Recordset& rs) {
    static const char* const kFields[] = {"Date Created", "Created By", "Last Updated", "Updated By"};
    // Fields are taken in label order. Even indexes are dates shown with their time; odd ones are
    // user names, with Null shown blank. Labels beyond four are left untouched, and with fewer
    // labels only those are filled.
    for (std::size_t i = 0; i < labels.size() && i < 4; ++i) {
        const fu::db::Variant v = rs.value(kFields[i]);
        labels[i]->setCaption(i % 2 == 0 ? AssetFieldText::DateTimeText(v) : (v.isNull() ? "" : v.toText()));
    }
}

void AddButtons(Form& form, CommandButton*& ok, CommandButton*& cancel) {
    ok = form.add<CommandButton>("OKButton");
    ok->setCaption("&OK");
    ok->Move(6000, kTop, 1100, 375);
    cancel = form.add<CommandButton>("CancelButton");
    cancel->setCaption("Cancel");
    // Cancel sits 480 below OK, at the same left edge.
    cancel->Move(6000, kTop + 480, 1100, 375);
}

}  // namespace AssetChildControls
