#pragma once

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser_window.h"
#include "browser/program.h"
#include "webkit/engine.h"
#include "support/gtk_helpers.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"
#include "support/x_keys.h"

namespace kivo::test {

inline constexpr int kLoadTimeout = 20000;

// A program on the real engine, with scripted boxes and a folder of its own.
class EngineFixture : public testing::Test {
 protected:
  EngineFixture()
      : engine(prompter, Separate()), program(ProgramSetup{[this] { return engine.MakeView(); }, prompter, folder / "Favorites", {}}) {}

  // Website data and a cache of this test's own: what one test's site stored or was allowed
  // never reaches another.
  EngineSettings Separate(EngineSettings settings = {}) const {
    settings.website_data_folder = folder / "website-data";
    settings.cache_folder = folder / "cache";
    return settings;
  }

  // Waits until the window shows the address and the status line says `status` with no load
  // under way.
  testing::AssertionResult Shows(Form1& w, const std::string& address, const std::string& status) {
    auto settled = [&] {
      return !webkit_web_view_is_loading(EngineView(w)) && w.AddressText() == address && w.Text1.get_text() == status;
    };
    if (RunUntil(settled, kLoadTimeout)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "address box \"" << w.AddressText().substr(0, 300) << "\", status line \""
                                       << w.Text1.get_text().substr(0, 300) << "\"";
  }
  testing::AssertionResult Loaded(Form1& w, const std::string& address) { return Shows(w, address, "Done"); }
  // ... loaded under the untrusted certificate of `host`, which the user chose to open it with.
  testing::AssertionResult LoadedUntrusted(Form1& w, const std::string& address, const std::string& host) {
    return Shows(w, address, "Done. The certificate of " + host + " cannot be trusted; you chose to open the site anyway.");
  }

  // Waits until the status line says `status`.
  testing::AssertionResult Says(Form1& w, const std::string& status) {
    if (RunUntil([&] { return w.Text1.get_text() == status; }, kLoadTimeout)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "status line \"" << w.Text1.get_text() << "\"";
  }

  // The progress bar is back at its start value, as the window next draws.
  static testing::AssertionResult ProgressAtStart(Form1& w) {
    RunPastFrame(w);
    if (w.ProgressBar1.Value() == 0.0f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "progress " << w.ProgressBar1.Value() << " of " << w.ProgressBar1.Max();
  }

  static WebKitWebView* EngineView(Form1& w) { return WEBKIT_WEB_VIEW(w.WebBrowser1->widget().gobj()); }

  // Sets the page's script running for ever, and waits until the engine finds that its process
  // does not answer. The engine finds so only once it waits on the process for a key; a key
  // that comes before the script's loop has begun is answered, so keys come until one waits.
  static testing::AssertionResult HangPage(Form1& w) {
    if (!RunScript(w, "setTimeout(() => { for (;;) {} }, 0)")) return testing::AssertionFailure() << "no script ran";
    if (RunUntil(
            [&] {
              XKey(GDK_KEY_a);
              return RunUntil([&] { return !webkit_web_view_get_is_web_process_responsive(EngineView(w)); });
            },
            kLoadTimeout)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the page's process still answers";
  }

  // Waits until the page shown has loaded all of itself. The engine tells of the load's end
  // before it answers a script run after it, so a word that load's end would bring has come.
  static testing::AssertionResult PageComplete(Form1& w) {
    if (RunUntil([&] { return Evaluate(w, "document.readyState") == std::optional<std::string>("complete"); },
                 kLoadTimeout)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the page is still loading";
  }

  // Runs a script in the page and waits until it has run.
  static testing::AssertionResult RunScript(Form1& w, const std::string& script) {
    std::optional<std::string> result = Evaluate(w, script);
    if (result) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the script did not finish: " << script;
  }

  // The value of a script run in the page, as text; nothing when it did not finish.
  static std::optional<std::string> Evaluate(Form1& w, const std::string& script) {
    auto result = std::make_shared<std::optional<std::string>>();
    webkit_web_view_evaluate_javascript(
        EngineView(w), script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* async, gpointer data) {
          std::unique_ptr<std::shared_ptr<std::optional<std::string>>> held(
              static_cast<std::shared_ptr<std::optional<std::string>>*>(data));
          std::string text = "<failed>";
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, nullptr)) {
            g_autofree char* printed = jsc_value_to_string(value);
            text = printed ? printed : "";
            g_object_unref(value);
          }
          **held = text;
        },
        new std::shared_ptr<std::optional<std::string>>(result));
    RunUntil([&] { return result->has_value(); }, kLoadTimeout);
    return *result;
  }

  // Brings the window to the front with the focus in its page, where keys go to the page.
  static testing::AssertionResult FocusPage(Form1& w) {
    w.present();
    w.WebBrowser1->widget().grab_focus();
    if (RunUntil([&] { return w.is_active() && w.WebBrowser1->widget().has_focus(); })) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the page did not get the focus";
  }

  // The hidden window a warm view given a size paints in while it waits for a window, and
  // which goes with it; null when there is none.
  static GtkWidget* WarmViewWindow() {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* window = windows; window && !found; window = window->next) {
      if (GTK_IS_OFFSCREEN_WINDOW(window->data)) found = GTK_WIDGET(window->data);
    }
    g_list_free(windows);
    return found;
  }

  // The windows of a kind that show now: windows pages opened, print dialogs.
  template <typename Window>
  static std::vector<Window*> Showing() {
    std::vector<Window*> shown;
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      auto* found = dynamic_cast<Window*>(window);
      if (found && found->get_visible()) shown.push_back(found);
    }
    return shown;
  }

  // Clicks the page's button, as ButtonPage makes it, with the window in front.
  static testing::AssertionResult ClickButton(Form1& w) {
    w.present();
    if (!RunUntil([&] { return w.is_active(); })) return testing::AssertionFailure() << "the window is not in front";
    ClickAt(w.WebBrowser1->widget(), 60, 60);
    return testing::AssertionSuccess();
  }

  static std::string Title(Form1& w) {
    const char* title = webkit_web_view_get_title(EngineView(w));
    return title ? title : "";
  }

  // Opens the primary window and waits for its homepage.
  Form1& OpenHome() {
    Form1& w = program.OpenPrimaryWindow();
    EXPECT_TRUE(Loaded(w, "kivo:home"));
    return w;
  }

  void Go(Form1& w, const std::string& address) {
    w.SetAddressText(address);
    w.Command9.clicked();
  }

  TempFolder folder;
  ScriptedPrompter prompter;
  WebEngine engine;
  Program program;
};

}  // namespace kivo::test
