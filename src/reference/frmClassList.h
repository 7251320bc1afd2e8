#pragma once

#include <string>

#include "reference/ReferenceListForm.h"

// The asset classes by description. A class still named by an asset cannot be deleted.
class frmClassList : public ReferenceListForm {
public:
    frmClassList();

protected:
    std::string EmptyQuery() const override { return "SELECT * FROM [Inventory Classes] WHERE ID = -1"; }
    std::string ListQuery() const override { return "SELECT * FROM [Inventory Classes] ORDER BY [Description]"; }
    fu::forms::Form& DetailWindow() override;
    bool DeleteGuardsAllow(long id) override;
    std::string DeleteTable() const override { return "Inventory Classes"; }
};
