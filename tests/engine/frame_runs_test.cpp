// The cutting of a call into runs, driven up to the largest frame count a
// host can pass: the runs cover the call's frames exactly, in order, and no
// count on the way overflows (the sanitizing build reports any that does).
#include "engine/frame_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace keldarro {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

template <int32_t kRun>
void expectRunsCover(int32_t frames) {
  SCOPED_TRACE(::testing::Message() << frames << " frames in runs of " << kRun);
  int64_t covered = 0, runs = 0;
  for (FrameRuns<kRun> r(frames); r.more(); r.next()) {
    ASSERT_EQ(r.first(), covered) << "the runs leave a gap or overlap";
    const int32_t count = r.count();
    ASSERT_GT(count, 0);
    ASSERT_LE(count, kRun);
    // Every run but the last is full.
    if (count < kRun) {
      ASSERT_EQ(covered + count, frames);
    }
    covered += count;
    ASSERT_LE(covered, frames);
    ++runs;
  }
  EXPECT_EQ(covered, frames > 0 ? frames : 0);
  EXPECT_EQ(runs, frames > 0 ? (static_cast<int64_t>(frames) + kRun - 1) / kRun : 0);
}

TEST(FrameRuns, CoverEveryFrameCountOnceUpToTheLargest) {
  for (int32_t frames : {0, -1, std::numeric_limits<int32_t>::min(), 1, 127, 128, 129, 256, 4096 + 3,
                         kMax - 128, kMax - 127, kMax - 1, kMax, kMax / 128 * 128, kMax / 128 * 128 + 1}) {
    expectRunsCover<128>(frames);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Runs so long that one step from the first reaches past the largest
  // count.
  expectRunsCover<1>(1000);
  expectRunsCover<(1 << 30)>(kMax);
  expectRunsCover<kMax>(kMax);
  expectRunsCover<kMax>(kMax - 1);
}

}  // namespace
}  // namespace keldarro
