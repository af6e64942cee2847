// Where the generators' seeds come from.
#pragma once

#include <functional>

namespace keldarro {

// Draws one pseudo-random number for seeding, as the C library's rand() does.
using SeedDraw = std::function<int()>;

}  // namespace keldarro
