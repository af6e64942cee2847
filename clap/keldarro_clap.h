// Keldarro as a CLAP host sees it: one instance record per plug-in object,
// whose functions find the object and turn the host's calls into the
// format-free core's terms.
#pragma once

#include <cstdint>

#include "clap_abi.h"
#include "keldarro_core.h"

namespace keldarro::clap {

class KeldarroClap {
 public:
  KeldarroClap();

  KeldarroClap(const KeldarroClap&) = delete;
  KeldarroClap& operator=(const KeldarroClap&) = delete;

  const clap_plugin_t* record() const { return &record_; }
  // The object behind a record the host hands back; null for a null record.
  static KeldarroClap* of(const clap_plugin_t* plugin);

  // The host's calls, each documented where it is defined. Deactivation and
  // the start and stop of processing change nothing in Keldarro.
  bool activate(double sampleRate);
  clap_process_status process(const clap_process_t* process);
  void flush(const clap_input_events_t* in);

  KeldarroCore& core() { return core_; }

 private:
  template <typename Sample>
  void processInPieces(const Sample* const* inputs, Sample* const* outputs, uint32_t frames,
                       const clap_input_events_t* events);

  clap_plugin_t record_;
  KeldarroCore core_;
};

}  // namespace keldarro::clap
