// Whether a plug-in refused a state block it was handed. effSetChunk has no
// answer a host can rely on (many plug-ins return 0 whether they took the
// block or not), so refusal is read from the state itself: the plug-in
// refused when its own block, read back, is still the one it had although
// the block offered was another. A plug-in that clamps or pads what it takes
// still changes, and one handed the state it already has has refused
// nothing. One that hands out no block cannot be judged and is taken to
// have accepted.
#pragma once

#include <vector>

namespace vst2host {

bool chunkRefused(const std::vector<unsigned char>& before, const std::vector<unsigned char>& offered,
                  const std::vector<unsigned char>& after);

}  // namespace vst2host
