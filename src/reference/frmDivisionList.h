#pragma once

#include <string>

#include "reference/ReferenceListForm.h"

// The divisions: every row of Divisions by description. A division still named by an
// asset cannot be deleted.
class frmDivisionList : public ReferenceListForm {
public:
    frmDivisionList();

protected:
    std::string EmptyQuery() const override { return "SELECT * FROM Divisions WHERE ID = -1"; }
    std::string ListQuery() const override { return "SELECT * FROM Divisions ORDER BY Description"; }
    fu::forms::Form& DetailWindow() override;
    bool DeleteGuardsAllow(long id) override;
    std::string DeleteTable() const override { return "Divisions"; }
};
