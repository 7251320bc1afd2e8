#pragma once

// The ADO-style interface in one include: connections, recordsets, errors, the ADOX
// catalogue and the replication library's cache refresh.
#include "platform/db/Variant.h"
#include "platform/db/ado/AdoConstants.h"
#include "platform/db/ado/AdoError.h"
#include "platform/db/ado/Catalog.h"
#include "platform/db/ado/Column.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/ado/ConnectionString.h"
#include "platform/db/ado/JetEngine.h"
#include "platform/db/ado/Recordset.h"
#include "platform/db/ado/Table.h"
