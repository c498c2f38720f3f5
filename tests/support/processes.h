#pragma once

#include <sys/types.h>

#include <set>
#include <string>

namespace kivo::test {

// The processes among this test's descendants whose name starts with `prefix` (the kernel
// keeps the first 15 characters of a name).
std::set<pid_t> DescendantsNamed(const std::string& prefix);

}  // namespace kivo::test
