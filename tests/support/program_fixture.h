#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "browser/browser_window.h"
#include "browser/program.h"
#include "support/fake_web_view.h"
#include "support/gtk_helpers.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace kivo::test {

// A program with fake web views, scripted boxes and a favourites folder of its own.
class ProgramTest : public testing::Test {
 protected:
  ProgramTest()
      : program(ProgramSetup{[this] { return views.Make(); }, &prompter, folder / "Favorites", {}}) {}

  ~ProgramTest() override {
    // Let closed windows go before the program does.
    RunFor(20);
  }

  Form1& OpenPrimary() {
    Form1& window = program.OpenPrimaryWindow();
    EXPECT_TRUE(RunUntil([&] { return window.get_mapped(); }));
    return window;
  }

  FakeWebView& ViewOf(const Form1& window) { return static_cast<FakeWebView&>(window.WebBrowser1); }

  TempFolder folder;
  FakeWebViews views;
  ScriptedPrompter prompter;
  Program program;
};

}  // namespace kivo::test
