// An engine works at any address its type allows. 32-bit Windows' malloc
// gives 8-byte alignment while the compiler takes new to give 16, so an
// engine whose type asked for 16 would be placed short of it by a plain
// `new`, and its aligned vector accesses would fault.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/engine.h"
#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::processed;
using testing::testSignal;

TEST(EnginePlacement, ProcessesAlikeAtEveryAddressItsTypeAllows) {
  ASSERT_LE(alignof(Engine), 8u) << "an engine must not ask more alignment of new than 32-bit Windows gives";
  const auto music32 = testSignal<float>(700);
  const auto music64 = testSignal<double>(700);
  auto reference = testing::makeEngine();
  const auto expected32 = processed(*reference, music32);
  const auto expected64 = processed(*reference, music64);

  constexpr std::size_t kSpan = 128;
  auto room = std::make_unique<unsigned char[]>(sizeof(Engine) + 2 * kSpan);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(room.get());
  unsigned char* const base = room.get() + (kSpan - start % kSpan);
  for (std::size_t offset = 0; offset < kSpan; offset += alignof(Engine)) {
    SCOPED_TRACE(::testing::Message() << "at " << offset << " bytes past a multiple of " << kSpan);
    Engine* e = new (base + offset) Engine(testing::drawsOf({41, 18467}));
    const auto got32 = processed(*e, music32);
    const auto got64 = processed(*e, music64);
    e->~Engine();
    EXPECT_EQ(got32.left, expected32.left);
    EXPECT_EQ(got32.right, expected32.right);
    EXPECT_EQ(got64.left, expected64.left);
    EXPECT_EQ(got64.right, expected64.right);
  }
}

}  // namespace
}  // namespace keldarro
