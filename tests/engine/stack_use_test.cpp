// Some hosts run audio on threads with small stacks. A processing call of
// either path, in either encoding and on each of its ways through a run
// (music, silence with the flushing filters, an overflow that goes again
// frame by frame, short and long calls), runs on a thread of 32 KiB and
// takes at most 16 KiB of it: the stack below the call is painted with a
// pattern first, and the deepest byte the call overwrote is its depth.
//
// Under the sanitizers every frame carries their bookkeeping: there the
// calls run on a larger thread and the depth is not measured.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "engine/engine.h"
#include "tests/engine/encoding_fixture.h"
#include "tests/engine/engine_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELDARRO_STACK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELDARRO_STACK_SANITIZED 1
#endif
#endif

namespace keldarro {
namespace {

constexpr std::size_t kSmallStack = 32 * 1024;
constexpr std::size_t kBudget = 16 * 1024;
// The painted depth reaches past the budget, so that a call beyond it shows.
constexpr std::size_t kPainted = kBudget + 4 * 1024;
// Between the measuring frame and the painted stack: room for the painter's
// own frame.
constexpr std::size_t kGap = 512;
constexpr unsigned char kPaint = 0xA5;

#if defined(KELDARRO_STACK_SANITIZED)
constexpr bool kMeasured = false;
constexpr std::size_t kThreadStack = 1024 * 1024;
#else
constexpr bool kMeasured = true;
constexpr std::size_t kThreadStack = kSmallStack;
#endif

// Top down, one byte after the other: on Windows the stack is committed a
// page at a time as its guard page is touched, in that order.
__attribute__((noinline)) void paint(volatile unsigned char* top, std::size_t bytes) {
  for (std::size_t i = 1; i <= bytes; ++i) top[-static_cast<std::ptrdiff_t>(i)] = kPaint;
}

// How far below `top` the deepest byte that is no longer paint lies.
__attribute__((noinline)) std::size_t depthBelow(const volatile unsigned char* top, std::size_t bytes) {
  for (std::size_t depth = bytes; depth > 0; --depth)
    if (top[-static_cast<std::ptrdiff_t>(depth)] != kPaint) return depth;
  return 0;
}

struct Job {
  std::function<void()> work;
  std::size_t used = 0;  // bytes below the measuring frame
};

__attribute__((noinline)) void measured(Job& job) {
  volatile unsigned char anchor = 0;
  auto* const top = reinterpret_cast<volatile unsigned char*>(reinterpret_cast<std::uintptr_t>(&anchor) - kGap);
  if (kMeasured) paint(top, kPainted);
  job.work();
  if (kMeasured) job.used = kGap + depthBelow(top, kPainted);
}

#if defined(_WIN32)
DWORD WINAPI threadMain(LPVOID job) {
  measured(*static_cast<Job*>(job));
  return 0;
}

void runOnSmallThread(Job& job) {
  HANDLE thread = CreateThread(nullptr, kThreadStack, threadMain, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}
#else
void* threadMain(void* job) {
  measured(*static_cast<Job*>(job));
  return nullptr;
}

void runOnSmallThread(Job& job) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kThreadStack), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, threadMain, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}
#endif

// The calls of one path: music in short and long calls (one and two frames
// take the short way, short_call.h), silence long enough for the flushes,
// and an output gain that overflows in long and short calls.
template <typename Sample>
void processEveryWay(Engine& engine, const testing::Stereo<Sample>& music, const testing::Stereo<Sample>& silence,
                     const testing::Stereo<Sample>& loud, testing::Stereo<Sample>& out) {
  auto call = [&](const testing::Stereo<Sample>& in, int32_t frames) {
    const Sample* ins[2] = {in.left.data(), in.right.data()};
    Sample* outs[2] = {out.left.data(), out.right.data()};
    if constexpr (sizeof(Sample) == sizeof(float))
      engine.processReplacing(ins, outs, frames, 44100.0f);
    else
      engine.processDoubleReplacing(ins, outs, frames, 44100.0f);
  };
  for (int32_t frames : {1, 2, 3, 4, 5, 16, 31, 32, 300, 512, 513, 4096}) call(music, frames);
  for (int i = 0; i < 8; ++i) call(silence, 4096);
  engine.parameters().output.store(3e38f);
  engine.parameters().drive.store(1.0f);
  call(loud, 4096);
  call(loud, 16);
  for (int32_t frames : {4, 3, 2, 1}) call(loud, frames);
  engine.parameters().output.store(1.0f);
  engine.parameters().drive.store(0.1f);
  call(music, 4096);
}

template <typename Sample>
std::size_t stackOfCalls() {
  auto engine = testing::makeEngine();
  const auto music = testing::testSignal<Sample>(4096);
  // Loud enough to overflow the chain (in doubles, past the drive) and take
  // the replay frame by frame.
  const testing::Stereo<Sample> silence(4096), loud(4096, Sample(sizeof(Sample) == 8 ? 1e308 : 3e38));
  testing::Stereo<Sample> out(4096);
  Job job;
  job.work = [&] { processEveryWay(*engine, music, silence, loud, out); };
  runOnSmallThread(job);
  return job.used;
}

class StackUse : public testing::EncodingTest<> {};

TEST_P(StackUse, ProcessingCallsStayWithinSixteenKibOnAThirtyTwoKibThread) {
  const std::size_t used32 = stackOfCalls<float>();
  const std::size_t used64 = stackOfCalls<double>();
  if (!kMeasured) return;
  const std::string encoding = testing::nameOf(this->encoding());
  EXPECT_LE(used32, kBudget) << "32-bit path, " << encoding << " encoding";
  EXPECT_LE(used64, kBudget) << "64-bit path, " << encoding << " encoding";
  RecordProperty("stack32" + encoding, static_cast<int>(used32));
  RecordProperty("stack64" + encoding, static_cast<int>(used64));
  std::cout << "stack used, " << encoding << " encoding: 32-bit path " << used32 << " bytes, 64-bit path "
            << used64 << " bytes\n";
}

INSTANTIATE_TEST_SUITE_P(Encodings, StackUse,
                         ::testing::Values(testing::Encoding::kSse2, testing::Encoding::kVex),
                         testing::encodingName);

}  // namespace
}  // namespace keldarro
