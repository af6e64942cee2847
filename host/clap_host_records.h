// The records a CLAP host hands its plug-in, over the host's own memory:
// the host record with the few host extensions an offline host can answer,
// event lists of parameter changes, and the state streams.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "clap_abi.h"

namespace vst2host {

// What the plug-in asked the host for through the host record, from any
// of its threads.
struct ClapHostRequests {
  std::atomic<bool> callback{false};  // on_main_thread wanted
};

// The host record; `requests` collects what the plug-in asks and must
// outlive every plug-in the record is handed to.
clap_host_t makeClapHost(ClapHostRequests& requests);

// A block's or a flush's input events (parameter changes, sorted by frame)
// and an output list that takes and drops whatever the plug-in sends back.
class ClapEventLists {
 public:
  ClapEventLists(const clap_event_param_value_t* events, std::size_t count);
  ClapEventLists(const ClapEventLists&) = delete;
  ClapEventLists& operator=(const ClapEventLists&) = delete;

  const clap_input_events_t* in() const { return &in_; }
  const clap_output_events_t* out() const { return &out_; }

 private:
  const clap_event_param_value_t* events_;
  std::uint32_t count_;
  clap_input_events_t in_;
  clap_output_events_t out_;

  static std::uint32_t CLAP_ABI size(const clap_input_events_t* list);
  static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* list, std::uint32_t index);
  static bool CLAP_ABI drop(const clap_output_events_t* list, const clap_event_header_t* event);
};

// A parameter change as a CLAP event at `frame` of its block.
clap_event_param_value_t clapParameterEvent(clap_id id, void* cookie, double value, std::uint32_t frame);

// The state extension's save into `bytes` and load from them, through
// streams that take and give any number of bytes per call. Both return
// what the plug-in returned.
bool saveClapState(const clap_plugin_state_t& state, const clap_plugin_t* plugin, std::vector<unsigned char>& bytes);
bool loadClapState(const clap_plugin_state_t& state, const clap_plugin_t* plugin,
                   const std::vector<unsigned char>& bytes);

}  // namespace vst2host
