// Feeds arbitrary bytes to the favourite reader: it must never crash, read out of bounds or
// return text that is not UTF-8.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "favourites/favourite_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto address = kivo::FavouriteAddress(std::string_view(reinterpret_cast<const char*>(data), size));
  if (address && !g_utf8_validate(address->data(), static_cast<gssize>(address->size()), nullptr)) std::abort();
  return 0;
}
