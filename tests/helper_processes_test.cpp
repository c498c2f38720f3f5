// Every helper process the engine starts for a window's view goes as the window closes.
#include <gtest/gtest.h>

#include <set>

#include "support/engine_fixture.h"
#include "support/processes.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;

using HelperProcessTest = test::EngineFixture;

std::set<pid_t> Helpers() { return test::DescendantsNamed(""); }

// Each page's process runs in a sandbox of its own, with a filter of its own between it and
// the desktop's message buses: New and Quit, however often, leave as many processes as before.
TEST_F(HelperProcessTest, NewAndQuitLeaveAsManyProcessesAsBefore) {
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
