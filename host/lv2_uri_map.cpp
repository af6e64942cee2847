/*
 * Numbers URIs in order of arrival and looks them up both ways. The captureless lambdas serve as
 * LV2's C callbacks and get the object back from the handle, which is this map's own address.
 */
#include "lv2_uri_map.h"

namespace vst2host {

Lv2UriMap::Lv2UriMap()
    : map_{this, [](LV2_URID_Map_Handle self, const char* uri) { return static_cast<Lv2UriMap*>(self)->map(uri); }},
      unmap_{this, [](LV2_URID_Unmap_Handle self, LV2_URID urid) {
               return static_cast<const Lv2UriMap*>(self)->unmap(urid);
             }} {}

// 0 is LV2's "no URI": the answer for a null URI.
LV2_URID Lv2UriMap::map(const char* uri) {
  if (uri == nullptr) return 0;
  const auto found = numbers_.find(std::string_view(uri));
  if (found != numbers_.end()) return found->second;
  const auto added = numbers_.emplace(uri, static_cast<LV2_URID>(uris_.size() + 1)).first;
  // Map nodes never move, so the key's address stays valid as more URIs arrive.
  uris_.push_back(&added->first);
  return added->second;
}

const char* Lv2UriMap::unmap(LV2_URID urid) const {
  if (urid == 0 || urid > uris_.size()) return nullptr;
  return uris_[urid - 1]->c_str();
}

}  // namespace vst2host
