/*
 * Gives a plug-in C records whose callbacks work on the host's C++ objects. A callback that needs
 * an object casts it back from the pointer stored in the record, host_data for the host and ctx
 * for streams and event lists, so that object must stay at its address while the record is in use.
 * Requests merely set a flag for the host to act on later. Saving and loading run the plug-in's
 * own functions over streams that append to, or walk through, a byte vector.
 */
#include "clap_host_records.h"

#include <algorithm>
#include <cstring>

namespace vst2host {
namespace {

// Larger than any state a plug-in hands a host.
constexpr std::size_t kMaxStateBytes = std::size_t{1} << 28;

// An offline host has nothing to rescan, restart or wake; a callback is
// answered between blocks, on this, the main thread.
void CLAP_ABI paramsRescan(const clap_host_t*, std::uint32_t) {}
void CLAP_ABI paramsClear(const clap_host_t*, clap_id, std::uint32_t) {}
void CLAP_ABI paramsRequestFlush(const clap_host_t*) {}
const clap_host_params_t kHostParams = {paramsRescan, paramsClear, paramsRequestFlush};

void CLAP_ABI stateMarkDirty(const clap_host_t*) {}
const clap_host_state_t kHostState = {stateMarkDirty};

// Compares the text of the id, since a plug-in's string need not share the host's address. The
// records returned are static, so the plug-in may keep the pointer; null tells it that the host
// lacks the extension.
const void* CLAP_ABI hostExtension(const clap_host_t*, const char* id) {
  if (id == nullptr) return nullptr;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kHostParams;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kHostState;
  return nullptr;
}

void CLAP_ABI requestNothing(const clap_host_t*) {}

// May run on any of the plug-in's threads, hence the atomic store; nothing is called back from
// here.
void CLAP_ABI requestCallback(const clap_host_t* host) {
  static_cast<ClapHostRequests*>(host->host_data)->callback.store(true);
}

struct ReadPosition {
  const std::vector<unsigned char>* bytes;
  std::size_t at;
};

std::int64_t CLAP_ABI readBytes(const clap_istream_t* stream, void* buffer, std::uint64_t size) {
  auto* position = static_cast<ReadPosition*>(stream->ctx);
  if (buffer == nullptr) return -1;
  // `at` never passes the size, so this cannot wrap. With 10 bytes and `at` at 8, a request for 4
  // copies 2, and the next one returns 0, the end of the stream.
  const std::size_t left = position->bytes->size() - position->at;
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
  if (count > 0) std::memcpy(buffer, position->bytes->data() + position->at, count);
  position->at += count;
  return static_cast<std::int64_t>(count);
}

std::int64_t CLAP_ABI writeBytes(const clap_ostream_t* stream, const void* buffer, std::uint64_t size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(stream->ctx);
  // Subtracting from the limit instead of adding to the size keeps a huge `size` from overflowing
  // the test. A write that lands exactly on the limit still passes.
  if (buffer == nullptr || size > kMaxStateBytes - std::min(bytes->size(), kMaxStateBytes)) return -1;
  const auto* data = static_cast<const unsigned char*>(buffer);
  bytes->insert(bytes->end(), data, data + size);
  return static_cast<std::int64_t>(size);
}

}  // namespace

clap_host_t makeClapHost(ClapHostRequests& requests) {
  clap_host_t host{};
  host.clap_version = CLAP_VERSION;
  host.host_data = &requests;
  host.name = "plughost";
  host.vendor = "Keldarro";
  host.url = "";
  host.version = "1.0.0";
  host.get_extension = hostExtension;
  host.request_restart = requestNothing;
  host.request_process = requestNothing;
  host.request_callback = requestCallback;
  return host;
}

// The lists point at the caller's events and at this object, so the events must outlive it and
// copying is deleted.
ClapEventLists::ClapEventLists(const clap_event_param_value_t* events, std::size_t count)
    : events_(events), count_(static_cast<std::uint32_t>(count)), in_{this, size, get}, out_{this, drop} {}

std::uint32_t CLAP_ABI ClapEventLists::size(const clap_input_events_t* list) {
  return static_cast<const ClapEventLists*>(list->ctx)->count_;
}

const clap_event_header_t* CLAP_ABI ClapEventLists::get(const clap_input_events_t* list, std::uint32_t index) {
  const auto* lists = static_cast<const ClapEventLists*>(list->ctx);
  return index < lists->count_ ? &lists->events_[index].header : nullptr;
}

// What the plug-in sends back (changes of its own parameters) has no use offline.
bool CLAP_ABI ClapEventLists::drop(const clap_output_events_t*, const clap_event_header_t*) { return true; }

clap_event_param_value_t clapParameterEvent(clap_id id, void* cookie, double value, std::uint32_t frame) {
  clap_event_param_value_t event{};
  // The size of the whole event, not of the header alone, as receivers use it to step over or copy
  // events.
  event.header.size = sizeof event;
  event.header.time = frame;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = CLAP_EVENT_PARAM_VALUE;
  event.header.flags = 0;
  event.param_id = id;
  event.cookie = cookie;
  event.note_id = -1;  // -1: any note, port, channel and key
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = value;
  return event;
}

bool saveClapState(const clap_plugin_state_t& state, const clap_plugin_t* plugin, std::vector<unsigned char>& bytes) {
  // Old content goes first because writeBytes appends. After a failed save, `bytes` may hold a
  // partial state.
  bytes.clear();
  const clap_ostream_t stream{&bytes, writeBytes};
  return state.save(plugin, &stream);
}

bool loadClapState(const clap_plugin_state_t& state, const clap_plugin_t* plugin,
                   const std::vector<unsigned char>& bytes) {
  ReadPosition position{&bytes, 0};
  const clap_istream_t stream{&position, readBytes};
  return state.load(plugin, &stream);
}

}  // namespace vst2host
