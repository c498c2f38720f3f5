#pragma once

#include <functional>

namespace kivo {

class Program;
class Form1;

// Runs the program: the splash, then the primary browser window, until the last window
// closes. Every start is a program of its own. `primary_opened`, when given, is told of the
// primary window as soon as it is shown (the benchmarks watch it).
int RunKivoBrowser(int argc, char** argv,
                   const std::function<void(Program&, Form1&)>& primary_opened = {});

}  // namespace kivo
