/*
 * Tells refusal by comparing whole blocks: before A, offered B, after A is refused.
 */
#include "chunk_refusal.h"

namespace vst2host {

bool chunkRefused(const std::vector<unsigned char>& before, const std::vector<unsigned char>& offered,
                  const std::vector<unsigned char>& after) {
  return !before.empty() && offered != before && after == before;
}

}  // namespace vst2host
