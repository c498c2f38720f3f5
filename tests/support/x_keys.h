#pragma once

#include <string>

namespace kivo::test {

// Keys pressed and released on the X server, as a user's keyboard makes them: they reach the
// window with the input focus through the whole toolkit and the engine. `key` is a GDK key
// value; a character that needs Shift gets it. `held`, a modifier key such as GDK_KEY_Control_L,
// is held down around it.
void XKey(unsigned key, unsigned held = 0);
void XType(const std::string& text);

}  // namespace kivo::test
