#pragma once

#include <string>

#include "reference/ReferenceListForm.h"

// The fuel price log with each entry's fuel type, by fuel type and then newest first. An
// entry whose fuel type is gone still shows. Entries are not deleted here.
class frmPriceLogList : public ReferenceListForm {
public:
    frmPriceLogList();

protected:
    std::string EmptyQuery() const override {
        return "SELECT * FROM [Internal Fuel Pricing Log] LEFT JOIN [Fuel Types] ON [Internal Fuel Pricing Log].[Fuel "
               "Type] = [Fuel Types].ID WHERE [Internal Fuel Pricing Log].ID = -1";
    }
    std::string ListQuery() const override {
        return "SELECT * FROM [Internal Fuel Pricing Log] LEFT JOIN [Fuel Types] ON [Internal Fuel Pricing Log].[Fuel "
               "Type] = [Fuel Types].ID ORDER BY [Description], [Effective Date] DESC";
    }
    fu::forms::Form& DetailWindow() override;
    bool GridKeyHandled(int keyCode) override;
};
