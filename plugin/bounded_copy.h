// The one way fixed texts are copied into a host's buffers.
#pragma once

#include <cstddef>

// Copies at most `limit` characters of `source` into `destination`, fills the
// rest of the first `limit` characters with terminators and terminates at
// position `limit`, so `destination` must hold limit + 1 characters. A null
// pointer on either side copies nothing and leaves `destination` untouched.
void boundedCopy(char* destination, const char* source, std::size_t limit);
