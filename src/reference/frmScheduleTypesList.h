#pragma once

#include <string>

#include "reference/ReferenceListForm.h"

// The maintenance types by description. The user confirms first; a type named by a
// schedule line, a transaction or a transaction's task line is then refused.
class frmScheduleTypesList : public ReferenceListForm {
public:
    frmScheduleTypesList();

protected:
    std::string EmptyQuery() const override { return "SELECT * FROM [Maintenance Types] WHERE ID = -1"; }
    std::string ListQuery() const override { return "SELECT * FROM [Maintenance Types] ORDER BY [Description]"; }
    fu::forms::Form& DetailWindow() override;
    // Runs after the user's Yes: the guards and the delete, on the DAO interface.
    bool DeleteRecord(long id) override;
    bool KeepsDesignSize() const override { return false; }
};
