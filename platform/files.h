// How a file takes another name without ever replacing a file that has it.
#pragma once

#include <string>

namespace kivo {

// Renames `from` to `to` unless something is there already (errno EEXIST then), on file
// systems with and without a rename that refuses to replace. 0 when moved, else -1 with errno
// set.
int MoveWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace kivo
