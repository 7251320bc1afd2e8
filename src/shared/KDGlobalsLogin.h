#pragma once

// The product's part of the login.
namespace KDGlobals {

// Marks the product as set up on this computer: "Initialized" becomes "Yes".
void MarkProductInitialized();

}  // namespace KDGlobals
