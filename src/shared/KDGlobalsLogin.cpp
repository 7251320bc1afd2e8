/*
 * Writes "Yes" to the Initialized setting through the settings catalog.
 */
#include "shared/KDGlobalsLogin.h"

#include "platform/system/SettingsCatalog.h"

namespace KDGlobals {

void MarkProductInitialized() { fu::sys::SettingsCatalog::write(fu::sys::SettingsCatalog::Initialized, "Yes"); }

}  // namespace KDGlobals
