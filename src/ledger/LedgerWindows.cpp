/*
 * Registers the four ledger window classes with the forms registry, each under a name string
 * spelled exactly like its class.
 */
#include "ledger/LedgerWindows.h"

#include "ledger/frmMaintTaskMaint.h"
#include "ledger/frmRePost.h"
#include "ledger/frmTransactionList.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/forms/Form.h"

namespace Ledger {

// A name string that differs from its class would register the class under that other name.
void registerWindows() {
    fu::forms::Forms::registerClass<frmTransactionList>("frmTransactionList");
    fu::forms::Forms::registerClass<frmTransactionMaint>("frmTransactionMaint");
    fu::forms::Forms::registerClass<frmMaintTaskMaint>("frmMaintTaskMaint");
    fu::forms::Forms::registerClass<frmRePost>("frmRePost");
}

}  // namespace Ledger
