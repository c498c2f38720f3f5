#pragma once

namespace kivo {

// Makes the pictures and pages built into the program available under /org/kivo/browser.
// Call before the first window is made; later calls do nothing.
void RegisterResources();

}  // namespace kivo
