#include "bounded_copy.h"

void boundedCopy(char* destination, const char* source, std::size_t limit) {
  if (destination == nullptr || source == nullptr) return;
  std::size_t i = 0;
  for (; i < limit && source[i] != '\0'; ++i) destination[i] = source[i];
  // Hosts may show a buffer past the first terminator; leave nothing stale there.
  for (; i <= limit; ++i) destination[i] = '\0';
}
