#pragma once

// The DAO-style interface in one include: the engine object, workspaces, databases,
// recordsets and the schema objects.
#include "platform/db/Errors.h"
#include "platform/db/Variant.h"
#include "platform/db/dao/Collection.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/DaoConstants.h"
#include "platform/db/dao/DaoError.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Field.h"
#include "platform/db/dao/Index.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Relation.h"
#include "platform/db/dao/TableDef.h"
#include "platform/db/dao/Workspace.h"
