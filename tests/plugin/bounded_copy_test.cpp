// Texts to and from the host: at most n characters, the rest of n + 1 filled
// with terminators, and nothing past that touched.
#include "bounded_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kLimit = 8;

struct CopyResult {
  std::string text;
  bool cleanTail;  // every character after the text up to position n is a terminator
  bool untouchedBeyond;
};

CopyResult copyInto(const char* source, std::size_t limit = kLimit) {
  char buffer[32];
  std::memset(buffer, 'X', sizeof buffer);
  boundedCopy(buffer, source, limit);
  CopyResult r{std::string(buffer, std::strlen(buffer)), true, buffer[limit + 1] == 'X'};
  for (std::size_t i = r.text.size(); i <= limit; ++i) r.cleanTail = r.cleanTail && buffer[i] == '\0';
  return r;
}

TEST(BoundedCopy, CopiesAtMostTheLimitAndTerminatesEverythingUpToIt) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"", ""}, {"Over", "Over"}, {"Meltdwn", "Meltdwn"}, {"Exactly8", "Exactly8"}, {"NineChars", "NineChar"},
  };
  for (const Case& c : cases) {
    const CopyResult r = copyInto(c.source);
    EXPECT_EQ(r.text, c.expected) << c.source;
    EXPECT_TRUE(r.cleanTail) << c.source;
    EXPECT_TRUE(r.untouchedBeyond) << c.source;
  }
}

TEST(BoundedCopy, ZeroLimitWritesOnlyTheTerminator) {
  const CopyResult r = copyInto("Cutoff", 0);
  EXPECT_EQ(r.text, "");
  EXPECT_TRUE(r.untouchedBeyond);
}

TEST(BoundedCopy, NullPointersCopyNothing) {
  char buffer[4] = {'a', 'b', 'c', '\0'};
  boundedCopy(buffer, nullptr, 3);
  EXPECT_STREQ(buffer, "abc");
  boundedCopy(nullptr, "text", 3);
}

}  // namespace
