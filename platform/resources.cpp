#include "platform/resources.h"

#include <gio/gio.h>

// Made by glib-compile-resources at build time.
extern "C" void kivo_register_resource(void);

namespace kivo {

void RegisterResources() {
  // Registered by hand: the linker would drop a constructor nothing refers to from a library.
  static const bool registered = (kivo_register_resource(), true);
  (void)registered;
}

}  // namespace kivo
