#pragma once

// The asset's child windows: odometer readings (and their list, reached from the main
// menu), schedule lines and the photograph windows.
namespace Assets {

void registerChildWindows();

}  // namespace Assets
