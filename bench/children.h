#pragma once

#include <string>

namespace kivo::bench {

// The program itself, watched from inside, for one scenario: "start", "navigate",
// "windows", "churn" or "download", which saves the file at `address`.
int RunApp(const std::string& scenario, const std::string& address);
// A bare WebKitGTK window doing the same.
int RunBare(const std::string& scenario, const std::string& address);
// The favourites dialog with many favourites.
int RunFavourites();

}  // namespace kivo::bench
