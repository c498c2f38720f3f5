#pragma once

#include <string>

namespace kivo::bench {

// The program itself, watched from inside, for one scenario: "start", "navigate",
// "windows" or "churn".
int RunApp(const std::string& scenario);
// A bare WebKitGTK window doing the same.
int RunBare(const std::string& scenario);
// The favourites dialog with many favourites.
int RunFavourites();

}  // namespace kivo::bench
