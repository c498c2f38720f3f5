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
      : program(ProgramSetup{[this] { return views.Make(); }, prompter, folder / "Favorites", {}}) {}

  ~ProgramTest() override {
    // Let closed windows go before the program does.
    RunFor(20);
  }

  Form1& OpenPrimary() {
    Form1& window = program.OpenPrimaryWindow();
    // The page area comes up once the window has its maximised size.
    EXPECT_TRUE(RunUntil([&] { return window.get_mapped() && window.WebBrowser1->widget().get_mapped(); }));
    return window;
  }

  // The requests made of one window's web view so far, without the size changes.
  std::vector<std::string> Requests(const Form1& window) { return WithoutSizes(*ViewOf(window).log); }
  // The requests made of every web view so far, without the size changes.
  std::vector<std::string> AllRequests() const {
    std::vector<std::string> all;
    for (const auto& log : views.logs) {
      const std::vector<std::string> requests = WithoutSizes(*log);
      all.insert(all.end(), requests.begin(), requests.end());
    }
    return all;
  }

  static std::vector<std::string> WithoutSizes(const std::vector<std::string>& log) {
    std::vector<std::string> requests;
    for (const std::string& entry : log) {
      if (entry.rfind("Width(", 0) != 0 && entry.rfind("Height(", 0) != 0) requests.push_back(entry);
    }
    return requests;
  }

  static FakeWebView& ViewOf(const Form1& window) { return static_cast<FakeWebView&>(*window.WebBrowser1); }

  TempFolder folder;
  FakeWebViews views;
  ScriptedPrompter prompter;
  Program program;
};

}  // namespace kivo::test
