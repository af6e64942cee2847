// The URI-to-number map LV2 plug-ins ask hosts for (the urid map and unmap
// features): each URI gets a number from 1 on, the same one every time.
// Plug-ins call it from instantiation and from their audio code, so a map
// is used by one effect at a time, as the host library drives effects.
#pragma once

#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vst2host {

class Lv2UriMap {
 public:
  Lv2UriMap();
  Lv2UriMap(const Lv2UriMap&) = delete;
  Lv2UriMap& operator=(const Lv2UriMap&) = delete;

  LV2_URID map(const char* uri);
  // Null for a number never handed out.
  const char* unmap(LV2_URID urid) const;

  // The feature records, pointing at this map.
  LV2_URID_Map* mapFeatureData() { return &map_; }
  LV2_URID_Unmap* unmapFeatureData() { return &unmap_; }

 private:
  std::map<std::string, LV2_URID, std::less<>> numbers_;
  std::vector<const std::string*> uris_;  // by number - 1
  LV2_URID_Map map_;
  LV2_URID_Unmap unmap_;
};

}  // namespace vst2host
