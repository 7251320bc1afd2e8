#pragma once

#include <string>

#include "reference/ReferenceListForm.h"

// The fuel types by description. A fuel type an asset runs on cannot be deleted.
class frmFuelTypesList : public ReferenceListForm {
public:
    frmFuelTypesList();

protected:
    std::string EmptyQuery() const override { return "SELECT * FROM [Fuel Types] WHERE ID = -1"; }
    std::string ListQuery() const override { return "SELECT * FROM [Fuel Types] ORDER BY Description"; }
    fu::forms::Form& DetailWindow() override;
    bool DeleteGuardsAllow(long id) override;
    std::string DeleteTable() const override { return "Fuel Types"; }
};
