#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/progress.h"
#include "platform/progress_bar.h"

namespace kivo {
namespace {

// Records the order in which the bar is written.
struct RecordingBar {
  float max = 100, value = 0;
  std::vector<std::string> writes;
  float Max() const { return max; }
  void SetMax(float m) {
    writes.push_back("max");
    max = m;
  }
  void SetValue(float v) {
    writes.push_back("value");
    EXPECT_LE(v, max) << "the value is written within the bound already set";
    value = v;
  }
};

struct ProgressCase {
  const char* name;
  std::int32_t progress, progress_max;
  float bound, value;
};

// The maximum is settled first and then limits the progress: 5 of -7 becomes a maximum of 1 and a
// value of 1. A float holds 24 significant bits, so 16777217 rounds to 16777216 and 2147483647 to
// 2147483648.
const ProgressCase kProgressCases[] = {
    {"maximum 0 becomes 1", 0, 0, 1, 0},
    {"negative maximum becomes 1", 5, -7, 1, 1},
    {"negative progress becomes 0", -1, 100, 100, 0},
    {"progress above the maximum is limited", 150, 100, 100, 100},
    {"progress within bounds", 50, 100, 100, 50},
    {"2^24 + 1 maximum rounds to 2^24", 16777217, 16777217, 16777216, 16777216},
    {"largest maximum", 2147483647, 2147483647, 2147483648.0f, 2147483648.0f},
    {"smallest progress", INT32_MIN, 10000, 10000, 0},
};

TEST(ShowProgress, Table) {
  for (const ProgressCase& row : kProgressCases) {
    SCOPED_TRACE(row.name);
    RecordingBar bar;
    ShowProgress(bar, row.progress, row.progress_max);
    EXPECT_EQ(bar.max, row.bound);
    EXPECT_EQ(bar.value, row.value);
    EXPECT_EQ(bar.writes, (std::vector<std::string>{"max", "value"}));
  }
}

TEST(ShowProgress, LowerMaximumThanThePreviousValueOnTheRealBar) {
  ProgressBar bar;
  ShowProgress(bar, 9000, 10000);
  // The old value 9000 lies above the new maximum 50, yet must leave no trace: 40 / 50 is 0.8.
  ShowProgress(bar, 40, 50);
  EXPECT_EQ(bar.Max(), 50.0f);
  EXPECT_EQ(bar.Value(), 40.0f);
  EXPECT_DOUBLE_EQ(bar.get_fraction(), 0.8);
  ShowProgress(bar, 16777217, 16777217);
  EXPECT_EQ(bar.Max(), 16777216.0f);
  EXPECT_EQ(bar.Value(), 16777216.0f);
}

}  // namespace
}  // namespace kivo
