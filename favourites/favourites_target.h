#pragma once

#include <string>

namespace kivo {

// What the favourites dialog reads from and does to the primary browser window.
class FavouritesTarget {
 public:
  virtual std::string AddressText() const = 0;
  virtual void SetAddressText(const std::string& text) = 0;
  // Asks the window's web view to open the text.
  virtual void NavigateWebView(const std::string& address) = 0;

 protected:
  ~FavouritesTarget() = default;
};

}  // namespace kivo
