#pragma once

#include <string>

#include "reference/ReferenceListForm.h"

// The labour and oil price log, in the order the database keeps it. An entry is deleted
// after the user's Yes; nothing refers to an entry, so no guard precedes it. Whatever the
// answer, the log is read again afterwards.
class frmPricingList : public ReferenceListForm {
public:
    frmPricingList();

protected:
    std::string EmptyQuery() const override { return "SELECT * FROM [Internal Pricing Log] WHERE ID = -1"; }
    std::string ListQuery() const override { return "SELECT * FROM [Internal Pricing Log]"; }
    fu::forms::Form& DetailWindow() override;
    std::string DeleteTable() const override { return "Internal Pricing Log"; }
    bool RequeriesAfterEveryDelete() const override { return true; }
};
