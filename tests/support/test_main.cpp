// Starts GTK before the tests, as the program does before its first window, on a desktop of
// the tests' own.
#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/resources.h"
#include "platform/style.h"
#include "support/test_desktop.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const kivo::test::TestDesktop desktop;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "These tests need a display: run them through scripts/test.\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  kivo::RegisterResources();
  kivo::InstallStyle();
  return RUN_ALL_TESTS();
}
