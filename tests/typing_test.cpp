// What the user types stays where they typed it, on the real engine with keys from the X
// server: the address box while the page moves on by itself, the page's field after Ctrl+L
// readied a view for a new window; and the keys of a page whose process has gone.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gtkmm/dialog.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/screen_reader.h"
#include "support/x_keys.h"
#include "favourites/favourites_dialog.h"
#include "platform/prompts.h"

namespace kivo {
namespace {

using test::RunUntil;
using test::XKey;
using test::XKeyWith;
using test::XType;

// A link over the page's top left corner, 400 x 300 pixels, to /show.
std::string LinkPage(const std::string& script) {
  return "<html><body style='margin:0'><a href='/show' style='display:block;width:400px;height:300px'>show</a>"
         "<script>" + script + "</script></body></html>";
}

class TypingTest : public test::EngineFixture {
 protected:
  // Ctrl+L from inside the page, as the user asks for the address box.
  testing::AssertionResult CtrlL(Form1& w) {
    if (testing::AssertionResult ready = FocusPage(w); !ready) return ready;
    XKeyWith(GDK_KEY_Control_L, GDK_KEY_l);
    if (RunUntil([&] { return w.cboURL.get_entry()->has_focus(); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the address box did not get the keyboard";
  }

  // A page's prompt takes what the user types at once, over its default; a screen reader, when
  // one listens, reads the field by the page's question.
  void AnswerAPagesPrompt(test::ScreenReader* reader) {
    GtkPrompter boxes;
    WebEngine asking(boxes, Separate());
    Program real_boxes(ProgramSetup{[&] { return asking.MakeView(); }, boxes, folder / "Favorites", {}});
    Form1& w = real_boxes.OpenPrimaryWindow();
    ASSERT_TRUE(Loaded(w, "kivo:home"));
    Go(w, server.Url("/ask"));
    Gtk::Window* prompt = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
          for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
            if (dynamic_cast<Gtk::Dialog*>(window) && window->is_active()) prompt = window;
          }
          return prompt != nullptr;
        },
        test::kLoadTimeout))
        << "no prompt came up";
    if (reader) {
      EXPECT_TRUE(reader->Announces("text", "Your name?", prompt->get_title()));
    }
    XType("admin");
    XKey(GDK_KEY_Return);
    EXPECT_TRUE(RunUntil([&] { return Title(w) == "asked: admin"; }, test::kLoadTimeout)) << Title(w);
  }

  // A number the page's script keeps.
  int PageNumber(Form1& w, const std::string& name) { return std::stoi(Evaluate(w, name).value_or("-1")); }

  test::LoopbackServer server{{
      {"/replace", LinkPage("let n = 0; setInterval(() => history.replaceState(null, '', '/replace?t=' + ++n), 100)")},
      {"/reloads", LinkPage("setTimeout(() => location.reload(), 300)")},
      {"/link", LinkPage("")},
      {"/show", "<html><body>shown</body></html>"},
      {"/hangs", "<html><body>busy soon</body></html>"},
      {"/login", "<html><body><form action='/welcome'><input name='user' autofocus></form></body></html>"},
      {"/welcome", "<html><body>welcome</body></html>"},
      {"/ask", test::ScriptPage("onload = () => { document.title = 'asked: ' + prompt('Your name?', 'guest') }")},
  }};
};

// Each page changes what the window knows of it three times over, while the user types.
TEST_F(TypingTest, WhatTheUserTypesInTheAddressBoxOutlastsThePageMovingOn) {
  Form1& w = OpenHome();
  struct Row {
    const char* name;
    const char* path;
    std::function<testing::AssertionResult()> moves;
  };
  const Row rows[] = {
      {"history.replaceState every 100 ms", "/replace",
       [&] {
         const int start = PageNumber(w, "n");
         if (RunUntil([&] { return PageNumber(w, "n") >= start + 3; }, test::kLoadTimeout)) {
           return testing::AssertionSuccess();
         }
         return testing::AssertionFailure() << "the page did not change its address";
       }},
      {"the page reloading itself", "/reloads",
       [&] {
         const int start = server.Requests("GET", "/reloads");
         if (RunUntil([&] { return server.Requests("GET", "/reloads") >= start + 3; }, test::kLoadTimeout)) {
           return testing::AssertionSuccess();
         }
         return testing::AssertionFailure() << "the page did not reload";
       }},
      {"the pointer crossing a link", "/link",
       [&] {
         for (int crossing = 0; crossing < 3; ++crossing) {
           test::XPointerTo(w.WebBrowser1->widget(), 200, 150);
           if (!Says(w, server.Url("/show"))) return testing::AssertionFailure() << "no link under the pointer";
           test::XPointerTo(w.WebBrowser1->widget(), 200, 450);
           if (!Says(w, "Done")) return testing::AssertionFailure() << "the pointer did not leave the link";
         }
         return testing::AssertionSuccess();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Go(w, server.Url(row.path));
    // The page that changes its address names it with more after the path.
    ASSERT_TRUE(RunUntil(
        [&] {
          return w.WebBrowser1->LocationURL().rfind(server.Url(row.path), 0) == 0 && !w.WebBrowser1->Loading() &&
                 w.Text1.get_text() == "Done";
        },
        test::kLoadTimeout))
        << w.WebBrowser1->LocationURL();
    ASSERT_TRUE(CtrlL(w));
    XType("typed");
    ASSERT_TRUE(row.moves());
    XType("more");
    ASSERT_TRUE(row.moves());
    EXPECT_EQ(w.AddressText(), "typedmore");
    // Escape gives the box back to the page, which it follows again.
    XKey(GDK_KEY_Escape);
    EXPECT_TRUE(RunUntil([&] { return w.AddressText() == w.WebBrowser1->LocationURL(); }));
    EXPECT_EQ(w.AddressText().rfind(server.Url(row.path), 0), 0u) << w.AddressText();
  }
  // The page the user's own load brings takes the box over.
  ASSERT_TRUE(CtrlL(w));
  XType(server.Typed("/show"));
  XKey(GDK_KEY_Return);
  EXPECT_TRUE(Loaded(w, server.Url("/show")));
}

// Ctrl going down readies a view for a new window, in case the N of Ctrl+N follows; after a
// while with no key the view readied last has gone, and Ctrl+L readies another.
TEST_F(TypingTest, TheFirstKeyAfterACtrlLLoadReachesThePage) {
  constexpr std::chrono::milliseconds kLifetime(1000);
  WebEngine warming(prompter, Separate({.warm_view_lifetime = kLifetime}));
  Program warm_program(ProgramSetup{[&] { return warming.MakeView(); }, prompter, folder / "Favorites", {},
                                    [&](int width, int height) { warming.Warm(width, height); }});
  Form1& w = warm_program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  for (const char* name : {"admin", "again"}) {
    SCOPED_TRACE(name);
    test::RunPast(kLifetime);
    ASSERT_TRUE(CtrlL(w));
    XType(server.Typed("/login"));
    XKey(GDK_KEY_Return);
    ASSERT_TRUE(Loaded(w, server.Url("/login")));
    ASSERT_TRUE(RunUntil([&] { return Evaluate(w, "document.activeElement.name") == "user"; }, test::kLoadTimeout));
    XType(name);
    XKey(GDK_KEY_Return);
    EXPECT_TRUE(Loaded(w, server.Url("/welcome?user=") + name));
  }
}

TEST_F(TypingTest, APagesPromptTakesTheAnswerTypedAtOnce) { AnswerAPagesPrompt(nullptr); }

TEST_F(TypingTest, ScreenReaderReadsAPagesPromptFieldByItsQuestion) {
  test::ScreenReader reader;
  AnswerAPagesPrompt(&reader);
}

// The user answers each box of the Favorites dialog from the keyboard, and goes on in the
// dialog: it has the keyboard again after each.
TEST_F(TypingTest, TheFavoritesDialogHasTheKeyboardAgainAfterEachOfItsBoxes) {
  GtkPrompter boxes;
  Program real_boxes(ProgramSetup{[&] { return engine.MakeView(); }, boxes, folder / "Favorites", {}});
  Form1& w = real_boxes.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  real_boxes.ShowFavouritesDialog();
  Form3& d = *real_boxes.FavouritesDialog();
  // Each box, once it has the keyboard, answered by the next keys; the boxes answered so far.
  std::vector<std::function<void()>> keys;
  std::size_t answered = 0;
  bool box_open = false;
  sigc::connection answering = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          auto* box = dynamic_cast<Gtk::Dialog*>(window);
          if (box_open || !box || !box->is_active() || answered == keys.size()) continue;
          box_open = true;
          box->signal_unmap().connect([&] { box_open = false; });
          keys[answered++]();
        }
        return true;
      },
      20);
  const auto type = [](std::string text) {
    return [text] {
      XType(text);
      XKey(GDK_KEY_Return);
    };
  };
  const struct {
    const char* name;
    Gtk::Button& button;
    std::vector<std::function<void()>> keys;
  } rows[] = {
      {"Add Current's name", d.Command3, {type("mine")}},
      {"Add Custom's address and name", d.Command5, {type(server.Url("/show")), type("custom")}},
      {"Delete's question answered No", d.Command4, {[] {
         XKey(GDK_KEY_Tab);
         XKey(GDK_KEY_Return);
       }}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    d.present();
    ASSERT_TRUE(RunUntil([&] { return d.is_active(); }));
    if (&row.button == &d.Command4) {
      ASSERT_TRUE(d.File1.Select("mine.url"));
    }
    row.button.grab_focus();
    keys = row.keys;
    answered = 0;
    XKey(GDK_KEY_space);
    ASSERT_TRUE(RunUntil([&] { return answered == keys.size() && !box_open; }, test::kLoadTimeout));
    EXPECT_TRUE(RunUntil([&] { return d.is_active(); })) << "the keyboard is elsewhere";
  }
  answering.disconnect();
  EXPECT_EQ(d.File1.Names(), (std::vector<std::string>{"custom.url", "mine.url"}));
}

// The keyboard stays in the page as its process goes: its keys still bring it back.
TEST_F(TypingTest, F5AndCtrlRInAPageWhoseProcessEndedBringItBack) {
  const struct {
    const char* name;
    bool crash;   // else the engine ends it
    bool ctrl_r;  // else F5
  } rows[] = {
      {"crashed, F5", true, false},
      {"crashed, Ctrl+R", true, true},
      {"ended by the engine, F5", false, false},
      {"ended by the engine, Ctrl+R", false, true},
  };
  Form1& w = OpenHome();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Go(w, server.Url("/show"));
    ASSERT_TRUE(Loaded(w, server.Url("/show")));
    const int asked = server.Requests("GET", "/show");
    if (row.crash) {
      for (pid_t pid : test::DescendantsNamed("WebKitWebProces")) kill(pid, SIGKILL);
    } else {
      webkit_web_view_terminate_web_process(EngineView(w));
    }
    ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("Press Refresh") != Glib::ustring::npos; },
                         test::kLoadTimeout));
    ASSERT_TRUE(FocusPage(w));
    if (row.ctrl_r) {
      XKeyWith(GDK_KEY_Control_L, GDK_KEY_r);
    } else {
      XKey(GDK_KEY_F5);
    }
    EXPECT_TRUE(RunUntil([&] { return server.Requests("GET", "/show") > asked; }, test::kLoadTimeout));
    ASSERT_TRUE(Loaded(w, server.Url("/show")));
  }
}

// A page whose script never lets its process answer: F5 ends it and loads the page again.
TEST_F(TypingTest, F5InAPageThatHangsBringsItBack) {
  Form1& w = OpenHome();
  Go(w, server.Url("/hangs"));
  ASSERT_TRUE(Loaded(w, server.Url("/hangs")));
  ASSERT_TRUE(FocusPage(w));
  ASSERT_TRUE(HangPage(w));
  const int asked = server.Requests("GET", "/hangs");
  XKey(GDK_KEY_F5);
  EXPECT_TRUE(RunUntil([&] { return server.Requests("GET", "/hangs") > asked; }, test::kLoadTimeout));
  EXPECT_TRUE(Loaded(w, server.Url("/hangs")));
}

}  // namespace
}  // namespace kivo
