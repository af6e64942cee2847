/*
 * Runs the first plug-in of a CLAP library behind calls that address parameters by index.
 * Construction creates and initialises the instance, then copies its ports and parameters into
 * lists the later calls rely on. start() activates it and builds the buffers, process() points
 * those at the caller's channels and sends parameter changes as events, and stop() undoes start().
 * Changes made with setParameter() while processing runs wait in pending_ for the next block or
 * for stop(). Requests the plug-in raises through the host are picked up by answerCallbacks()
 * after a flush, a block or a stop.
 */
#include "clap_effect.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "host_error.h"

namespace vst2host {
namespace {

// Beyond these a plug-in's answer is taken for garbage, not believed.
constexpr std::uint32_t kMaxPorts = 64;
constexpr std::uint32_t kMaxChannels = 1024;
constexpr std::uint32_t kMaxParameters = 1u << 20;

// Ends at the first zero or after `capacity` characters, so a full array without a terminator is
// read no further than its end.
std::string textOf(const char* text, std::size_t capacity) {
  if (text == nullptr) return "";
  return std::string(text, std::find(text, text + capacity, '\0'));
}

// The cast is unchecked, so `Extension` must be the type that belongs to `id`. A plug-in without
// the extension gives null, which has to be tested before use.
template <typename Extension>
const Extension* extension(const clap_plugin_t* plugin, const char* id) {
  return static_cast<const Extension*>(plugin->get_extension(plugin, id));
}

}  // namespace

ClapEffect::ClapEffect(const std::string& path) : library_(path), host_(makeClapHost(requests_)) {
  try {
    const clap_plugin_factory_t* factory = &library_.pluginFactory();
    if (factory->get_plugin_count(factory) == 0) throw HostError(path + ": the library holds no plug-ins");
    // A library may hold several plug-ins; the host takes the first.
    const clap_plugin_descriptor_t* descriptor = factory->get_plugin_descriptor(factory, 0);
    if (descriptor == nullptr || descriptor->id == nullptr) {
      throw HostError(path + ": the library's first plug-in has no descriptor");
    }
    // The instance may use host_ for as long as it lives, so host_ has to be a member and not a
    // local.
    plugin_ = factory->create_plugin(factory, &host_, descriptor->id);
    if (plugin_ == nullptr) throw HostError(path + ": the plug-in refused to be created");
    if (plugin_->init == nullptr || !plugin_->init(plugin_)) {
      // After a failed init the instance may only be destroyed.
      if (plugin_->destroy != nullptr) plugin_->destroy(plugin_);
      // Cleared so that release() in the catch below does not destroy the instance a second time.
      plugin_ = nullptr;
      throw HostError(path + ": the plug-in failed to initialise");
    }
    // CLAP does not allow extensions to be asked for before init, so this cannot move up.
    params_ = extension<clap_plugin_params_t>(plugin_, CLAP_EXT_PARAMS);
    state_ = extension<clap_plugin_state_t>(plugin_, CLAP_EXT_STATE);
    readPorts();
    readParameters();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the instance has to be given back
    // here.
    release();
    throw;
  }
}

ClapEffect::~ClapEffect() { release(); }

void ClapEffect::release() {
  if (plugin_ != nullptr) {
    // CLAP wants a plug-in deactivated before it is destroyed. Clearing the pointer afterwards
    // lets release() be called again without effect.
    stop();
    plugin_->destroy(plugin_);
    plugin_ = nullptr;
  }
}

// Fills the port lists for both directions and finds the main port of each. A plug-in without the
// audio-ports extension ends up with empty lists and zero channels.
void ClapEffect::readPorts() {
  const auto* ports = extension<clap_plugin_audio_ports_t>(plugin_, CLAP_EXT_AUDIO_PORTS);
  for (const bool isInput : {true, false}) {
    std::vector<Port>& list = isInput ? inputPorts_ : outputPorts_;
    std::size_t& main = isInput ? mainInput_ : mainOutput_;
    const std::uint32_t count = ports != nullptr && ports->count != nullptr ? ports->count(plugin_, isInput) : 0;
    if (count > kMaxPorts) {
      throw HostError(library_.path() + ": the plug-in reports " + std::to_string(count) + " audio ports");
    }
    bool mainFound = false;
    for (std::uint32_t i = 0; i < count; ++i) {
      clap_audio_port_info_t info{};
      if (!ports->get(plugin_, i, isInput, &info)) {
        throw HostError(library_.path() + ": the plug-in does not describe its audio port " + std::to_string(i));
      }
      if (info.channel_count > kMaxChannels) {
        throw HostError(library_.path() + ": the plug-in's audio port " + std::to_string(i) + " has " +
                        std::to_string(info.channel_count) + " channels");
      }
      // Pushed in the plug-in's own order, so a position in the list is also the port number, and
      // `main` can be used as either.
      list.push_back({info.channel_count, (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) != 0});
      // When several ports are marked as main, the first one counts.
      if (!mainFound && (info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0) {
        main = i;
        mainFound = true;
      }
    }
    // The file's channels go to the main port (the first, when none is marked);
    // any other port hears silence or speaks to nobody.
    const int channels = list.empty() ? 0 : static_cast<int>(list[main].channels);
    (isInput ? mainInputChannels_ : mainOutputChannels_) = channels;
  }
}

// Fills parameters_, ids_ and cookies_ in step, so that one index finds the same parameter in all
// three. Without a usable params extension they stay empty.
void ClapEffect::readParameters() {
  if (params_ == nullptr || params_->count == nullptr || params_->get_info == nullptr) return;
  const std::uint32_t count = params_->count(plugin_);
  if (count > kMaxParameters) {
    throw HostError(library_.path() + ": the plug-in reports " + std::to_string(count) + " parameters");
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    clap_param_info_t info{};
    if (!params_->get_info(plugin_, i, &info)) {
      throw HostError(library_.path() + ": the plug-in does not describe its parameter " + std::to_string(i));
    }
    parameters_.push_back({std::to_string(info.id), textOf(info.name, sizeof info.name), "", info.min_value,
                           info.max_value, info.default_value});
    ids_.push_back(info.id);
    // The cookie is the plug-in's own pointer, given back in events so that it can find the
    // parameter without a search by id.
    cookies_.push_back(info.cookie);
  }
}

// The descriptor holds bare pointers without a size, so 4096 merely caps an overlong text. A
// missing descriptor or name gives an empty string.
std::string ClapEffect::name() { return textOf(plugin_->desc != nullptr ? plugin_->desc->name : nullptr, 4096); }

std::string ClapEffect::vendor() {
  return textOf(plugin_->desc != nullptr ? plugin_->desc->vendor : nullptr, 4096);
}

bool ClapEffect::canProcess(SamplePrecision precision) {
  if (precision == SamplePrecision::Single) return true;  // every CLAP port takes 32-bit samples
  // 64-bit samples only when every port takes them, so no call mixes the two.
  auto wide = [](const Port& port) { return port.wide; };
  // all_of is true for an empty list, so an effect without inputs passes; for the outputs,
  // emptiness has to be ruled out separately.
  return std::all_of(inputPorts_.begin(), inputPorts_.end(), wide) &&
         std::all_of(outputPorts_.begin(), outputPorts_.end(), wide) && !outputPorts_.empty();
}

// `index` must lie within the parameter list. NaN stands for a value that could not be read, and
// stays when get_value writes nothing.
double ClapEffect::parameter(int index) {
  double value = std::numeric_limits<double>::quiet_NaN();
  if (params_ != nullptr && params_->get_value != nullptr) {
    params_->get_value(plugin_, ids_[static_cast<std::size_t>(index)], &value);
  }
  return value;
}

std::string ClapEffect::parameterDisplay(int index) {
  if (params_ == nullptr || params_->value_to_text == nullptr) return "";
  char text[CLAP_NAME_SIZE] = {};
  if (!params_->value_to_text(plugin_, ids_[static_cast<std::size_t>(index)], parameter(index), text,
                              sizeof text)) {
    return "";
  }
  return textOf(text, sizeof text);
}

clap_event_param_value_t ClapEffect::eventFor(int index, double value, std::uint32_t frame) const {
  const auto at = static_cast<std::size_t>(index);
  return clapParameterEvent(ids_[at], cookies_[at], value, frame);
}

// The caller must have checked that params_ and its flush exist. CLAP takes flush only while no
// process call is running.
void ClapEffect::flush(const clap_event_param_value_t* events, std::size_t count) {
  const ClapEventLists lists(events, count);
  params_->flush(plugin_, lists.in(), lists.out());
  answerCallbacks();
}

void ClapEffect::setParameter(int index, double value) {
  const clap_event_param_value_t event = eventFor(index, value, 0);
  // Outside processing the plug-in takes changes through flush at once;
  // while processing runs they wait for frame 0 of the next block.
  if (!processing_ && params_ != nullptr && params_->flush != nullptr) {
    flush(&event, 1);
    return;
  }
  // A change also waits here when the plug-in offers no flush, and then goes out with the next
  // block.
  pending_.push_back(event);
}

void ClapEffect::start(double sampleRate, int maxFrames, SamplePrecision precision) {
  // Starting again is allowed: the old run is ended first, which also flushes the changes still
  // waiting.
  if (active_) stop();
  if (precision == SamplePrecision::Double && !canProcess(precision)) {
    throw HostError("the plug-in does not process 64-bit samples (try --precision 32)");
  }
  precision_ = precision;
  // CLAP needs a maximum of at least one frame, so zero or less becomes 1.
  const auto frames = static_cast<std::size_t>(std::max(maxFrames, 1));
  if (!plugin_->activate(plugin_, sampleRate, 1, static_cast<std::uint32_t>(frames))) {
    throw HostError(library_.path() + ": the plug-in refused to start at " + std::to_string(sampleRate) +
                    " Hz with blocks of up to " + std::to_string(frames) + " frames");
  }
  active_ = true;
  if (!plugin_->start_processing(plugin_)) {
    // active_ is set and processing_ is not yet, so stop() deactivates without calling
    // stop_processing.
    stop();
    throw HostError(library_.path() + ": the plug-in refused to start processing");
  }
  processing_ = true;
  steadyTime_ = 0;

  // Everything a block needs, made now so that processing allocates nothing:
  // silence for the inputs besides the main one, scratch for the outputs
  // nobody hears, event room for a change of every parameter and as many more.
  const bool wide = precision == SamplePrecision::Double;
  std::size_t maxPortChannels = 0;
  for (const Port& port : inputPorts_) maxPortChannels = std::max<std::size_t>(maxPortChannels, port.channels);
  for (const Port& port : outputPorts_) maxPortChannels = std::max<std::size_t>(maxPortChannels, port.channels);
  // One allocation in two halves: with 512 frames, samples 0 to 511 are the silence and 512 to
  // 1023 the scratch. The vector of the other sample type stays empty.
  floatScratch_.assign(wide ? 0 : 2 * frames, 0.0f);
  doubleScratch_.assign(wide ? 2 * frames : 0, 0.0);
  const std::size_t ports = inputPorts_.size() + outputPorts_.size();
  floatChannels_.assign(ports, std::vector<float*>(maxPortChannels, nullptr));
  doubleChannels_.assign(ports, std::vector<double*>(maxPortChannels, nullptr));
  inputBuffers_.assign(inputPorts_.size(), clap_audio_buffer_t{});
  outputBuffers_.assign(outputPorts_.size(), clap_audio_buffer_t{});
  // The channel tables list inputs first, then outputs: with two input ports and one output port,
  // output 0 is at p = 2. processBlock() counts the same way.
  for (std::size_t p = 0; p < ports; ++p) {
    const bool isInput = p < inputPorts_.size();
    const std::size_t index = isInput ? p : p - inputPorts_.size();
    clap_audio_buffer_t& buffer = isInput ? inputBuffers_[index] : outputBuffers_[index];
    buffer.channel_count = (isInput ? inputPorts_ : outputPorts_)[index].channels;
    // Silence is the scratch's first half, what nobody hears its second.
    float* floatFill = floatScratch_.empty() ? nullptr : floatScratch_.data() + (isInput ? 0 : frames);
    double* doubleFill = doubleScratch_.empty() ? nullptr : doubleScratch_.data() + (isInput ? 0 : frames);
    // Every channel starts out on the shared fill; processBlock() later redirects the main ports'
    // entries and no others.
    std::fill(floatChannels_[p].begin(), floatChannels_[p].end(), floatFill);
    std::fill(doubleChannels_[p].begin(), doubleChannels_[p].end(), doubleFill);
    if (wide) {
      // The buffer keeps the address of this pointer array, so later code may change its entries
      // but must not resize it.
      buffer.data64 = doubleChannels_[p].data();
    } else {
      buffer.data32 = floatChannels_[p].data();
    }
  }
  // Ten parameters and nothing pending give room for 36 events. A block with more still works, but
  // has to allocate.
  events_.reserve(2 * parameters_.size() + pending_.size() + 16);
}

// Goes in the reverse order of start(), as CLAP demands. Each step depends on its own flag, so the
// call also fits a plug-in that was never started or only activated.
void ClapEffect::stop() {
  if (processing_) {
    plugin_->stop_processing(plugin_);
    processing_ = false;
  }
  if (active_) {
    plugin_->deactivate(plugin_);
    active_ = false;
  }
  answerCallbacks();
  // Changes still waiting reach the plug-in now, outside processing.
  if (!pending_.empty() && params_ != nullptr && params_->flush != nullptr) {
    // Without a flush the changes stay in pending_ and go out with the first block after the next
    // start().
    flush(pending_.data(), pending_.size());
    pending_.clear();
  }
}

void ClapEffect::process(const float* const* inputs, float* const* outputs, int frames,
                         const ParameterChange* changes, std::size_t changeCount) {
  processBlock(inputs, outputs, frames, changes, changeCount);
}

void ClapEffect::process(const double* const* inputs, double* const* outputs, int frames,
                         const ParameterChange* changes, std::size_t changeCount) {
  processBlock(inputs, outputs, frames, changes, changeCount);
}

// `inputs` and `outputs` must hold a pointer for each channel of the main ports, and `frames` must
// not exceed the maximum given to start(), since the scratch halves are no longer than that.
template <typename Sample>
void ClapEffect::processBlock(const Sample* const* inputs, Sample* const* outputs, int frames,
                              const ParameterChange* changes, std::size_t changeCount) {
  constexpr bool kWide = std::is_same_v<Sample, double>;
  if (kWide != (precision_ == SamplePrecision::Double)) {
    throw HostError("a block in another sample size than the one processing started with");
  }
  // The two members differ in type, so a plain conditional could not choose between them; `if
  // constexpr` in a lambda binds the reference to the right one.
  std::vector<std::vector<Sample*>>& channels = [this]() -> std::vector<std::vector<Sample*>>& {
    if constexpr (kWide) {
      return doubleChannels_;
    } else {
      return floatChannels_;
    }
  }();
  std::vector<Sample>& scratch = [this]() -> std::vector<Sample>& {
    if constexpr (kWide) {
      return doubleScratch_;
    } else {
      return floatScratch_;
    }
  }();
  // The silent half may have been written by a plug-in that uses its inputs as room.
  std::fill(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2), Sample{0});
  if (!inputPorts_.empty()) {
    std::vector<Sample*>& main = channels[mainInput_];
    // CLAP uses one buffer type with writable pointers for both directions, so the const has to
    // go.
    for (int c = 0; c < mainInputChannels_; ++c) main[static_cast<std::size_t>(c)] = const_cast<Sample*>(inputs[c]);
  }
  if (!outputPorts_.empty()) {
    std::vector<Sample*>& main = channels[inputPorts_.size() + mainOutput_];
    for (int c = 0; c < mainOutputChannels_; ++c) main[static_cast<std::size_t>(c)] = outputs[c];
  }
  // A set bit tells that a channel holds one value throughout the block. Bits the plug-in set last
  // time must not carry over to new audio.
  for (clap_audio_buffer_t& buffer : inputBuffers_) buffer.constant_mask = 0;
  for (clap_audio_buffer_t& buffer : outputBuffers_) buffer.constant_mask = 0;

  events_.clear();
  // CLAP wants events in order of time. The waiting ones are all at frame 0 and so come first;
  // `changes` is not sorted here and must arrive ordered by frame.
  events_.insert(events_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (std::size_t i = 0; i < changeCount; ++i) {
    // In a block of 64 frames, frame 70 becomes 63 and -2 becomes 0. The inner max keeps the upper
    // bound at 0 for an empty block, as clamp needs bounds in order.
    const auto frame = static_cast<std::uint32_t>(std::clamp(changes[i].frame, 0, std::max(frames - 1, 0)));
    events_.push_back(eventFor(changes[i].index, changes[i].value, frame));
  }
  // Made after the last push_back, because growth could move the events it points to.
  const ClapEventLists lists(events_.data(), events_.size());

  clap_process_t call{};
  call.steady_time = steadyTime_;
  call.frames_count = static_cast<std::uint32_t>(frames);
  call.transport = nullptr;  // free-running: an offline render has no transport
  call.audio_inputs = inputBuffers_.data();
  call.audio_outputs = outputBuffers_.data();
  call.audio_inputs_count = static_cast<std::uint32_t>(inputBuffers_.size());
  call.audio_outputs_count = static_cast<std::uint32_t>(outputBuffers_.size());
  call.in_events = lists.in();
  call.out_events = lists.out();
  const clap_process_status status = plugin_->process(plugin_, &call);
  // Advanced even when the block failed, so the message below subtracts it again: an error in the
  // third block of 512 frames is reported at 1536 - 512 = 1024.
  steadyTime_ += frames;
  answerCallbacks();
  if (status == CLAP_PROCESS_ERROR) {
    throw HostError(library_.path() + ": the plug-in reported an error processing the block at frame " +
                    std::to_string(steadyTime_ - frames));
  }
}

void ClapEffect::answerCallbacks() {
  // Reads and clears the flag in one step, before the call, so a request raised during
  // on_main_thread is kept for next time.
  if (!requests_.callback.exchange(false)) return;
  if (plugin_->on_main_thread != nullptr) plugin_->on_main_thread(plugin_);
}

bool ClapEffect::saveState(std::vector<unsigned char>& bytes) {
  if (state_ == nullptr || state_->save == nullptr) return false;
  // Saved into a local first, so `bytes` keeps its old content when saving fails. False means the
  // plug-in has no state to save, while a failed save throws.
  std::vector<unsigned char> saved;
  if (!saveClapState(*state_, plugin_, saved)) {
    throw HostError(library_.path() + ": the plug-in failed to save its state");
  }
  bytes = std::move(saved);
  return true;
}

// The parameter list is not read again afterwards; its names and ranges remain those found at
// construction.
void ClapEffect::loadState(const std::vector<unsigned char>& bytes) {
  if (state_ == nullptr || state_->load == nullptr) {
    throw HostError("the plug-in keeps no state of its own, only parameter values");
  }
  if (!loadClapState(*state_, plugin_, bytes)) {
    throw HostError("the plug-in refused the state (" + std::to_string(bytes.size()) + " bytes)");
  }
}

}  // namespace vst2host
