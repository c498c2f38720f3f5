/*
 * Passes the command line on and returns the program's exit status.
 */
#include "app/start.h"

int main(int argc, char** argv) { return kivo::RunKivoBrowser(argc, argv); }
