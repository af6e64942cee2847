/*
 * Plays the host for a CLAP plug-in, so that tests can drive one through the plain C interface. A
 * library is opened and its entry initialised, the factory it yields creates an instance, and that
 * instance is activated, processed, saved and loaded. Event lists and streams hand the plug-in C
 * records whose ctx points back to the C++ object, and static callbacks recover the object from
 * it. Activation state is tracked per instance so that teardown undoes just the steps that
 * succeeded.
 */
#include "clap_test_host.h"

#include <algorithm>
#include <cstring>

#include "host_error.h"
#include "plugin_library.h"

namespace keldarro::testing {

ClapLibrary::ClapLibrary(const std::string& path) {
  const std::string seen = pathSeenByThisProgram(path);
  try {
    library_ = std::make_unique<vst2host::DynamicLibrary>(seen);
  } catch (const vst2host::HostError&) {
    return;  // not loaded: entry() is null and the tests say so
  }
  entry_ = static_cast<const clap_plugin_entry_t*>(library_->symbol(CLAP_ENTRY_SYMBOL));
  // entry() can be non-null although init returned false; factory() then still answers null,
  // because it tests initialised_.
  if (entry_ != nullptr) initialised_ = entry_->init(seen.c_str());
}

ClapLibrary::~ClapLibrary() {
  // Members are destroyed after this body, so deinit runs while library_ is still held.
  if (initialised_) entry_->deinit();
}

const clap_plugin_factory_t* ClapLibrary::factory() const {
  if (!initialised_) return nullptr;
  return static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

namespace {

const void* CLAP_ABI noExtension(const clap_host_t*, const char*) { return nullptr; }
void CLAP_ABI ignoreRequest(const clap_host_t*) {}
// Answering true tells the plug-in its event was accepted, so it sees no full queue.
bool CLAP_ABI discard(const clap_output_events_t*, const clap_event_header_t*) { return true; }

}  // namespace

TestHost::TestHost(clap_version_t version) : record{} {
  record.clap_version = version;
  record.name = "Keldarro tests";
  record.vendor = "Quillfen";
  record.url = "";
  record.version = "1";
  record.get_extension = noExtension;
  record.request_restart = ignoreRequest;
  record.request_process = ignoreRequest;
  record.request_callback = ignoreRequest;
}

const clap_output_events_t* discardingOutput() {
  static const clap_output_events_t list = {nullptr, discard};
  return &list;
}

EventList::EventList() : list_{this, size, get} {}

// The copy needs its own list_: a copied ctx would still point to the other object and dangle once
// that one is gone.
EventList::EventList(const EventList& other) : events_(other.events_), list_{this, size, get} {}

EventList& EventList::add(uint32_t time, clap_id id, double value) {
  clap_event_param_value_t e{};
  e.header.size = sizeof e;
  e.header.time = time;
  e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  e.header.type = CLAP_EVENT_PARAM_VALUE;
  e.param_id = id;
  // In CLAP -1 is a wildcard, so the change applies to the parameter as a whole and not to one
  // note, port, channel or key.
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  e.value = value;
  return addRaw(&e, sizeof e);
}

// Events are kept in the order added, with no sorting, so callers add them by ascending time.
EventList& EventList::addRaw(const void* event, uint32_t size) {
  const auto* bytes = static_cast<const unsigned char*>(event);
  events_.emplace_back(bytes, bytes + size);
  return *this;
}

uint32_t CLAP_ABI EventList::size(const clap_input_events_t* list) {
  return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events_.size());
}

const clap_event_header_t* CLAP_ABI EventList::get(const clap_input_events_t* list, uint32_t index) {
  const auto& events = static_cast<const EventList*>(list->ctx)->events_;
  if (index >= events.size()) return nullptr;
  return reinterpret_cast<const clap_event_header_t*>(events[index].data());
}

TestStream::TestStream(std::vector<unsigned char> bytes, uint64_t step)
    : bytes_(std::move(bytes)), step_(step), in_{this, read}, out_{this, write} {}

TestStream& TestStream::failAfter(uint64_t bytes, int64_t answer) {
  failAt_ = bytes;
  failAnswer_ = answer;
  return *this;
}

uint64_t TestStream::allowed(uint64_t asked) const { return std::min(asked, step_); }

int64_t CLAP_ABI TestStream::read(const clap_istream_t* s, void* buffer, uint64_t size) {
  auto* self = static_cast<TestStream*>(s->ctx);
  // Counted before the failure check, so an empty request is noticed even on a stream that already
  // fails.
  if (size == 0) ++self->emptyRequests_;
  if (self->position_ >= self->failAt_) return self->failAnswer_;
  const uint64_t left = self->bytes_.size() - self->position_;
  // The check above keeps failAt_ - position_ from wrapping. With 10 bytes, step 4 and
  // failAfter(6), calls for 10 give 4, then 2, then failAnswer_. With no failure set, left reaches
  // 0 and the answer 0 marks the end of the stream.
  const uint64_t n = std::min({self->allowed(size), left, self->failAt_ - self->position_});
  if (n > 0) std::memcpy(buffer, self->bytes_.data() + self->position_, static_cast<size_t>(n));
  self->position_ += n;
  return static_cast<int64_t>(n);
}

int64_t CLAP_ABI TestStream::write(const clap_ostream_t* s, const void* buffer, uint64_t size) {
  auto* self = static_cast<TestStream*>(s->ctx);
  if (size == 0) ++self->emptyRequests_;
  if (self->position_ >= self->failAt_) return self->failAnswer_;
  const uint64_t n = std::min(self->allowed(size), self->failAt_ - self->position_);
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  // Data goes to the end of bytes_, not to position_, so bytes given at construction stay in front
  // of what is written.
  self->bytes_.insert(self->bytes_.end(), bytes, bytes + n);
  self->position_ += n;
  return static_cast<int64_t>(n);
}

ClapInstance::ClapInstance(const clap_plugin_factory_t* factory, const char* id, const TestHost& host)
    : host_(host) {
  if (factory == nullptr) return;
  // The plug-in gets the address of this object's own copy of the host, not of the argument, which
  // may be a temporary.
  plugin_ = factory->create_plugin(factory, &host_.record, id);
  if (plugin_ != nullptr && !plugin_->init(plugin_)) {
    plugin_->destroy(plugin_);
    plugin_ = nullptr;
  }
}

ClapInstance::~ClapInstance() {
  if (plugin_ == nullptr) return;
  deactivate();
  plugin_->destroy(plugin_);
}

bool ClapInstance::activate(double rate, uint32_t maxFrames) {
  // Allows a second call with another rate or block size without an explicit deactivate() between.
  deactivate();
  active_ = plugin_->activate(plugin_, rate, 1, maxFrames);
  // processing_ is kept apart from active_: if start_processing refuses, the result is still true
  // and deactivate() skips stop_processing.
  if (active_) processing_ = plugin_->start_processing(plugin_);
  return active_;
}

void ClapInstance::deactivate() {
  // CLAP wants processing stopped before deactivation. Clearing both flags afterwards makes a
  // repeated call do nothing.
  if (processing_) plugin_->stop_processing(plugin_);
  if (active_) plugin_->deactivate(plugin_);
  processing_ = active_ = false;
}

template <typename Sample>
clap_process_status ClapInstance::process(Sample* const* input, Sample* const* output, uint32_t frames,
                                          const EventList& events) {
  clap_audio_buffer_t in{};
  clap_audio_buffer_t out{};
  in.channel_count = out.channel_count = 2;
  out.constant_mask = ~uint64_t{0};
  Sample** inChannels = const_cast<Sample**>(input);
  Sample** outChannels = const_cast<Sample**>(output != nullptr ? output : input);
  // Just one of data32 and data64 is set; the other stays null from the {} above, which shows the
  // plug-in the sample format.
  if constexpr (sizeof(Sample) == sizeof(float)) {
    in.data32 = inChannels;
    out.data32 = outChannels;
  } else {
    in.data64 = inChannels;
    out.data64 = outChannels;
  }
  clap_process_t p{};
  // -1 tells the plug-in that no steady time is available.
  p.steady_time = -1;
  p.frames_count = frames;
  p.audio_inputs = &in;
  p.audio_outputs = &out;
  p.audio_inputs_count = 1;
  p.audio_outputs_count = 1;
  p.in_events = events.list();
  p.out_events = discardingOutput();
  const clap_process_status status = plugin_->process(plugin_, &p);
  // The plug-in may rewrite the mask during the call, and out is local, so it is copied before
  // returning.
  lastOutputMask_ = out.constant_mask;
  return status;
}

// The template's body is visible only here, so float and double are instantiated for the other
// test sources to link against.
template clap_process_status ClapInstance::process<float>(float* const*, float* const*, uint32_t,
                                                          const EventList&);
template clap_process_status ClapInstance::process<double>(double* const*, double* const*, uint32_t,
                                                           const EventList&);

double ClapInstance::value(clap_id id) const {
  // -1.0 also stands for a failed query, so it is ambiguous for a parameter whose range includes
  // -1.
  double v = -1.0;
  return params()->get_value(plugin_, id, &v) ? v : -1.0;
}

std::vector<unsigned char> ClapInstance::save() const {
  // The default step of 1024 makes the plug-in loop: a state of 2500 bytes offered whole each time
  // goes out as 1024, 1024 and 452. A failed save gives an empty vector, dropping what was already
  // written.
  TestStream stream;
  return state()->save(plugin_, stream.output()) ? stream.bytes() : std::vector<unsigned char>{};
}

bool ClapInstance::load(const std::vector<unsigned char>& bytes) const {
  TestStream stream(bytes);
  return state()->load(plugin_, stream.input());
}

}  // namespace keldarro::testing
