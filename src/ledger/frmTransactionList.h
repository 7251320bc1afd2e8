#pragma once

#include <string>

#include "shared/ListFormBase.h"

namespace fu::forms {
class AdoDataControl;
}

// Every maintenance and fuel transaction, by Asset ID and date, with every field in
// the table's order. Transactions are opened and added only while at least one asset
// is on file. Deleting one takes its task lines with it and, when it was posted, its
// amounts out of the cost roll-ups, in one database transaction.
class frmTransactionList : public ListFormBase {
public:
    frmTransactionList();

    fu::forms::DataGrid* grdTransactions;
    fu::forms::AdoDataControl* adoTransactions;
    fu::forms::CommandButton* CloseButton;

protected:
    std::string ListQuery() const override;
    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    // False (after its message) when no asset is on file.
    bool DetailPreconditionsMet(bool adding) override;
    void OpenDetail(bool addMode, long id, bool hasRecords) override;
    fu::forms::Form& DetailWindow() override;
    bool DeleteRecord(long id) override;
    void Form_Load() override;

private:
    void SetEmptySource();
};
