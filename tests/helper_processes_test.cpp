// Every helper process the engine starts for a window's view goes as the window closes.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>

#include "support/engine_fixture.h"
#include "support/processes.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;

std::set<pid_t> Helpers() { return test::DescendantsNamed(""); }

// A session bus of the test's own where the test was started without one, as every desktop
// has one: the engine puts a filter of its own between each page and the bus.
class SessionBus {
 public:
  SessionBus() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    bus_ = g_subprocess_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                            nullptr, "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
    if (!bus_) return;
    g_autoptr(GDataInputStream) from_bus = g_data_input_stream_new(g_subprocess_get_stdout_pipe(bus_));
    g_autofree char* address = g_data_input_stream_read_line(from_bus, nullptr, nullptr, nullptr);
    if (address) g_setenv("DBUS_SESSION_BUS_ADDRESS", address, TRUE);
  }
  ~SessionBus() {
    if (!bus_) return;
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    g_subprocess_send_signal(bus_, SIGTERM);
    g_subprocess_wait(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

 private:
  GSubprocess* bus_ = nullptr;
};

class HelperProcessTest : public test::EngineFixture {
 protected:
  SessionBus bus;
};

// Each page's process runs in a sandbox of its own, with a filter of its own between it and
// the session bus: New and Quit, however often, leave as many processes as before.
TEST_F(HelperProcessTest, NewAndQuitLeaveAsManyProcessesAsBefore) {
  ASSERT_NE(g_getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  Form1& primary = OpenHome();
  const std::set<pid_t> before = Helpers();
  for (int i = 0; i < 5; ++i) {
    primary.New_Click(1);
    Form1& opened = *program.BrowserWindows().back();
    ASSERT_TRUE(Loaded(opened, "kivo:home"));
    opened.Quit_Click(4);
    ASSERT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 1; }, kLoadTimeout));
  }
  // The engine ends a closed view's processes a moment after the view goes.
  EXPECT_TRUE(RunUntil([&] { return Helpers().size() <= before.size(); }, kLoadTimeout))
      << Helpers().size() << " processes, " << before.size() << " before";
  primary.close();
}

}  // namespace
}  // namespace kivo
