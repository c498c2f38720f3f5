#pragma once

namespace kivo {

// Runs the program: the splash, then the primary browser window, until the last window
// closes. Every start is a program of its own.
int RunKivoBrowser(int argc, char** argv);

}  // namespace kivo
