// The host side of our CLAP declarations, for tests: a library loaded through
// its entry record, a host record, event lists, streams that move a few bytes
// at a time, and an instance driven the way a host drives one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clap_abi.h"
#include "dynamic_library.h"

namespace keldarro::testing {

// A built .clap: loaded, its entry record looked up and initialised; the
// entry is deinitialised and the library unloaded on destruction.
class ClapLibrary {
 public:
  explicit ClapLibrary(const std::string& path);
  ~ClapLibrary();
  ClapLibrary(const ClapLibrary&) = delete;
  ClapLibrary& operator=(const ClapLibrary&) = delete;

  // Null when the library could not be loaded or exports no record.
  const clap_plugin_entry_t* entry() const { return entry_; }
  // The plug-in factory, or null.
  const clap_plugin_factory_t* factory() const;

 private:
  std::unique_ptr<vst2host::DynamicLibrary> library_;
  const clap_plugin_entry_t* entry_ = nullptr;
  bool initialised_ = false;
};

// A host record that offers no extensions and ignores requests.
struct TestHost {
  explicit TestHost(clap_version_t version = CLAP_VERSION);
  clap_host_t record;
};

// Parameter changes for one call, in time order as hosts send them.
class EventList {
 public:
  EventList();
  EventList(const EventList& other);
  EventList& operator=(const EventList&) = delete;

  EventList& add(uint32_t time, clap_id id, double value);
  // Any other event, kept whole (its header's size says how long it is).
  EventList& addRaw(const void* event, uint32_t size);
  bool empty() const { return events_.empty(); }
  const clap_input_events_t* list() const { return &list_; }

 private:
  static uint32_t CLAP_ABI size(const clap_input_events_t* list);
  static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* list, uint32_t index);

  // Each event in its own storage: the plug-in may not assume they are
  // contiguous, and a list that packed them would hide that.
  std::vector<std::vector<unsigned char>> events_;
  clap_input_events_t list_;
};

// A memory stream that takes or gives at most `step` bytes per call and, if
// asked, fails with -1 (or answers 0) once `failAfter` bytes have moved.
class TestStream {
 public:
  explicit TestStream(std::vector<unsigned char> bytes = {}, uint64_t step = 1024);
  TestStream& failAfter(uint64_t bytes, int64_t answer = -1);

  const clap_istream_t* input() const { return &in_; }
  const clap_ostream_t* output() const { return &out_; }
  const std::vector<unsigned char>& bytes() const { return bytes_; }
  // Calls that asked for no bytes (never allowed).
  int emptyRequests() const { return emptyRequests_; }

 private:
  static int64_t CLAP_ABI read(const clap_istream_t* s, void* buffer, uint64_t size);
  static int64_t CLAP_ABI write(const clap_ostream_t* s, const void* buffer, uint64_t size);
  uint64_t allowed(uint64_t asked) const;

  std::vector<unsigned char> bytes_;
  uint64_t step_;
  uint64_t position_ = 0;
  uint64_t failAt_ = UINT64_MAX;
  int64_t failAnswer_ = -1;
  int emptyRequests_ = 0;
  clap_istream_t in_;
  clap_ostream_t out_;
};

// One plug-in instance from a factory, destroyed (deactivated first) with
// this object.
class ClapInstance {
 public:
  ClapInstance(const clap_plugin_factory_t* factory, const char* id, const TestHost& host = TestHost());
  ~ClapInstance();
  ClapInstance(const ClapInstance&) = delete;
  ClapInstance& operator=(const ClapInstance&) = delete;

  const clap_plugin_t* plugin() const { return plugin_; }
  template <typename Extension>
  const Extension* extension(const char* id) const {
    return static_cast<const Extension*>(plugin_->get_extension(plugin_, id));
  }
  const clap_plugin_params_t* params() const { return extension<clap_plugin_params_t>(CLAP_EXT_PARAMS); }
  const clap_plugin_state_t* state() const { return extension<clap_plugin_state_t>(CLAP_EXT_STATE); }
  const clap_plugin_audio_ports_t* ports() const {
    return extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
  }

  bool activate(double rate, uint32_t maxFrames = 4096);
  void deactivate();

  // One call of `frames` frames on the two channels, in place when `output`
  // is null; 32-bit or 64-bit buffers by the sample type. The output's
  // constant mask starts with every bit set, as some hosts leave it.
  template <typename Sample>
  clap_process_status process(Sample* const* input, Sample* const* output, uint32_t frames,
                              const EventList& events = EventList());

  // The output's constant mask after the last call.
  uint64_t lastOutputMask() const { return lastOutputMask_; }

  double value(clap_id id) const;
  std::vector<unsigned char> save() const;
  bool load(const std::vector<unsigned char>& bytes) const;

 private:
  TestHost host_;
  const clap_plugin_t* plugin_ = nullptr;
  bool active_ = false;
  bool processing_ = false;
  uint64_t lastOutputMask_ = 0;
};

// A no-op output event list, for calls that need one.
const clap_output_events_t* discardingOutput();

}  // namespace keldarro::testing
