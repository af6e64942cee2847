/*
 * Drives a plug-in instance from a byte script: a byte picks an operation, and that operation
 * reads further bytes for its own arguments. Run keeps one main instance, whose parameter, state
 * and port extensions are fetched after init and then used without null checks. The instance
 * carries its activation and values from one operation to the next, so a script also tests the
 * order of calls. Stored values are checked again after each operation. The first failed
 * expectation is kept in problem_, which ends the loop and becomes the result.
 */
#include "clap_fuzz_session.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "clap_test_host.h"
#include "script_format.h"

namespace keldarro::reliability {
namespace {

using testing::EventList;
using testing::TestHost;
using testing::TestStream;

constexpr const char* kId = "com.quillfen.keldarro";
// Both the maximum block size given to activate() and the largest block process() makes, so that
// frame counts stay within what was announced.
constexpr uint32_t kMaxClapFrames = 2048;
// Samples past the frames of a call that the plug-in must not write.
constexpr uint32_t kGuard = 8;
// A whole number that float and double both hold exactly, so == works for either sample type. It
// lies far outside the noise inputs, which stay in -1 .. 1.
constexpr float kGuardValue = -12345.0f;

// The order matters: step() takes a byte modulo kCount, so 14 gives 14 % 12 = 2, kStartStopReset.
// Inserting or moving an entry changes what existing scripts do.
enum class ClapOp : uint8_t {
  kActivate,
  kDeactivate,
  kStartStopReset,
  kProcessFloat,
  kProcessDouble,
  kFlush,
  kParameterQuery,
  kSave,
  kLoad,
  kExtensionQuery,
  kReopen,
  kFactoryQuery,
  kCount
};

// Real extension ids and the plug-in's own id, mixed with near misses such as a shortened id. Only
// the first four may yield an extension, and only kId an instance.
constexpr const char* kListedIds[] = {
    CLAP_EXT_AUDIO_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_LATENCY, "clap.note-ports", "clap.gui", "",
    "clap.params/2", kId, "com.quillfen.keldarr", "clap.plugin-factory"};

double readDouble(ByteReader& in) {
  switch (in.u8() % 3) {
    case 0: return in.f64();
    case 1: return static_cast<double>(readFloat(in));
    // Stays within the parameters' range with both ends reachable: 0 gives 0.0, 13107 gives 0.2
    // and 65535 gives 1.0.
    default: return static_cast<double>(in.u16()) / 65535.0;
  }
}

std::string readText(ByteReader& in) {
  switch (in.u8() % 3) {
    case 0: return kListedTexts[in.u8() % countOf(kListedTexts)];
    case 1: return kListedIds[in.u8() % countOf(kListedIds)];
    default: {
      // Length 0 to 39. Setting the low bit turns a 0 byte into 1, so c_str() later passes on the
      // whole text.
      std::string text(in.u8() % 40, ' ');
      for (char& c : text) c = static_cast<char>(in.u8() | 1);  // no terminator inside
      return text;
    }
  }
}

clap_id readId(ByteReader& in) {
  switch (in.u8() % 3) {
    // Covers the six parameter ids 0 to 5 and the two just past them, 6 and 7.
    case 0: return in.u8() % 8;
    case 1: return in.u32();
    default: return CLAP_INVALID_ID;
  }
}

// A parameter change, or something that looks like one: another type or
// space, a short size, any time and id.
void addEvent(ByteReader& in, EventList& events, uint32_t frames) {
  const uint8_t kind = in.u8();
  // An odd kind takes any 32-bit time. An even one stays in 0 .. frames, which includes the time
  // one past the last sample.
  uint32_t time = kind & 1 ? in.u32() : (frames == 0 ? 0 : in.u16() % (frames + 1));
  clap_event_param_value_t e{};
  e.header.size = sizeof e;
  e.header.time = time;
  e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  e.header.type = CLAP_EVENT_PARAM_VALUE;
  e.param_id = readId(in);
  e.note_id = e.port_index = e.channel = e.key = -1;
  e.value = readDouble(in);
  // The remaining bits of kind spoil at most one header field; results 3 to 5 leave the event well
  // formed. For example, kind 5 is odd, so its time is unrestricted, and 5 >> 1 = 2 gives it a
  // size below that of the struct.
  switch ((kind >> 1) % 6) {
    case 0: e.header.type = static_cast<uint16_t>(in.u8() % 14); break;
    case 1: e.header.space_id = static_cast<uint16_t>(in.u16()); break;
    case 2: e.header.size = in.u8() % sizeof e; break;
    default: break;
  }
  events.addRaw(&e, sizeof e);  // the storage is whole, whatever the header says
}

// Gives 0 to 8 events in the order read. Their times are not sorted, although CLAP asks hosts to
// sort them.
EventList readEvents(ByteReader& in, uint32_t frames) {
  EventList events;
  const int count = in.u8() % 9;
  for (int i = 0; i < count; ++i) addEvent(in, events, frames);
  return events;
}

class Run {
 public:
  Run(const clap_plugin_factory_t* factory, const uint8_t* data, std::size_t size)
      : factory_(factory), in_(data, size) {}
  ~Run() { destroy(); }

  std::string go() {
    if (!create()) return "no instance for a compatible host";
    while (!in_.empty() && problem_.empty()) step();
    return problem_;
  }

 private:
  // init() has to come before get_extension(). A false return can leave plugin_ set, for example
  // when init() fails; destroy() then still releases it.
  bool create() {
    plugin_ = factory_->create_plugin(factory_, &host_.record, kId);
    if (plugin_ == nullptr || !plugin_->init(plugin_)) return false;
    params_ = static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ = static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    ports_ = static_cast<const clap_plugin_audio_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
    return params_ != nullptr && state_ != nullptr && ports_ != nullptr;
  }
  // Deactivates first because CLAP wants an inactive plug-in at destruction. Clearing plugin_
  // makes a second call harmless, as when the destructor runs after a reopen.
  void destroy() {
    if (plugin_ == nullptr) return;
    plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
    plugin_ = nullptr;
  }
  // Keeps the earliest message, so checks that go on after a failure cannot hide its cause.
  void fail(const std::string& what) {
    if (problem_.empty()) problem_ = what;
  }

  void step() {
    switch (static_cast<ClapOp>(in_.u8() % static_cast<uint8_t>(ClapOp::kCount))) {
      // The rate may be any double. The answer is ignored, since a refusal is allowed and later
      // operations must cope with either outcome.
      case ClapOp::kActivate: plugin_->activate(plugin_, readDouble(in_), 1, kMaxClapFrames); break;
      case ClapOp::kDeactivate: plugin_->deactivate(plugin_); break;
      case ClapOp::kStartStopReset: {
        const uint8_t which = in_.u8() % 3;
        if (which == 0) plugin_->start_processing(plugin_);
        if (which == 1) plugin_->stop_processing(plugin_);
        if (which == 2) plugin_->reset(plugin_);
        break;
      }
      case ClapOp::kProcessFloat: process<float>(); break;
      case ClapOp::kProcessDouble: process<double>(); break;
      case ClapOp::kFlush: {
        // With 0 frames, events of an even kind get time 0, as a flush has no block to place them
        // in.
        const EventList events = readEvents(in_, 0);
        params_->flush(plugin_, events.list(), in_.u8() & 1 ? nullptr : testing::discardingOutput());
        break;
      }
      case ClapOp::kParameterQuery: queryParameter(); break;
      case ClapOp::kSave: save(); break;
      case ClapOp::kLoad: load(); break;
      case ClapOp::kExtensionQuery: queryExtension(); break;
      case ClapOp::kReopen:
        destroy();
        if (!create()) fail("no instance after destroying one");
        break;
      case ClapOp::kFactoryQuery: queryFactory(); break;
      default: break;
    }
    // Checking here ties a bad stored value to the operation that caused it.
    checkValues();
  }

  // One layout byte makes three choices: bit 0 processes in place, bits 1 to 3 pick a channel
  // defect, and the upper four bits modulo 5 drop the inputs or the event list. So 0x25 is in
  // place with one input channel and nothing dropped. A defect may be processed or refused; the
  // checks only hold the plug-in to the rules of the status it returns.
  template <typename Sample>
  void process() {
    const uint32_t frames = in_.u16() % (kMaxClapFrames + 1);
    const uint8_t layout = in_.u8();
    const uint32_t seed = in_.u32();
    const uint32_t length = frames + kGuard;
    std::vector<Sample> inL(length), inR(length), outL(length, kGuardValue), outR(length, kGuardValue);
    // Xorshift never leaves zero, so the low bit is forced on: seed 0 starts at 1.
    uint32_t noise = seed | 1;
    for (uint32_t i = 0; i < frames; ++i) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      // The top 24 bits map to -1 up to just below 1, exactly even in float: 12582912 / 8388608 -
      // 1 = 0.5.
      inL[i] = static_cast<Sample>(static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
      inR[i] = static_cast<Sample>(static_cast<double>(noise & 0xFFFF) / 32768.0 - 1.0);
    }
    for (uint32_t i = frames; i < length; ++i) inL[i] = inR[i] = kGuardValue;
    // Taken before the call for the comparisons below. The inputs hold no NaN, so comparing whole
    // vectors with != is reliable.
    const std::vector<Sample> originalL = inL, originalR = inR;
    const bool inPlace = layout & 1;
    Sample* inputs[2] = {inL.data(), inR.data()};
    Sample* outputs[2] = {inPlace ? inL.data() : outL.data(), inPlace ? inR.data() : outR.data()};
    clap_audio_buffer_t in{}, out{};
    in.channel_count = out.channel_count = 2;
    // Starts with every bit set, so a plug-in that processes the block but leaves the mask
    // untouched is caught.
    out.constant_mask = ~uint64_t{0};
    Sample** inChannels = inputs;
    Sample** outChannels = outputs;
    switch ((layout >> 1) % 8) {
      case 0: inChannels = nullptr; break;
      case 1: outputs[1] = nullptr; break;
      case 2: in.channel_count = 1; break;
      default: break;
    }
    // The pointer for the other sample width stays null from the zero initialisation.
    if constexpr (sizeof(Sample) == sizeof(float)) {
      in.data32 = inChannels;
      out.data32 = outChannels;
    } else {
      in.data64 = inChannels;
      out.data64 = outChannels;
    }
    const EventList events = readEvents(in_, frames);
    clap_process_t p{};
    p.steady_time = -1;
    p.frames_count = frames;
    p.audio_inputs = &in;
    p.audio_outputs = &out;
    p.audio_inputs_count = (layout >> 4) % 5 == 0 ? 0 : 1;
    p.audio_outputs_count = 1;
    p.in_events = (layout >> 4) % 5 == 1 ? nullptr : events.list();
    p.out_events = testing::discardingOutput();
    const clap_process_status status = plugin_->process(plugin_, &p);

    const std::vector<Sample>& resultL = inPlace ? inL : outL;
    const std::vector<Sample>& resultR = inPlace ? inR : outR;
    if (status == CLAP_PROCESS_CONTINUE) {
      if (out.constant_mask != 0) fail("output constant mask left set");
      for (uint32_t i = 0; i < frames; ++i)
        if (!std::isfinite(resultL[i]) || !std::isfinite(resultR[i])) return fail("non-finite output");
    } else if (status != CLAP_PROCESS_ERROR) {
      fail("unexpected process status");
    }
    // Applies to refused blocks too, as it comes before the branch for errors.
    for (uint32_t i = frames; i < length; ++i)
      if (resultL[i] != kGuardValue || resultR[i] != kGuardValue) return fail("wrote past the frames");
    if (!inPlace && (inL != originalL || inR != originalR)) fail("wrote into separate inputs");
    // After a refusal nothing may have changed. In place, the input comparison already covers the
    // outputs, so the loop over outL and outR is skipped.
    if (status == CLAP_PROCESS_ERROR) {
      if (inL != originalL || inR != originalR) fail("a refused block changed its inputs");
      for (uint32_t i = 0; i < frames && !inPlace; ++i)
        if (outL[i] != kGuardValue || outR[i] != kGuardValue) return fail("a refused block wrote its outputs");
    }
  }

  void queryParameter() {
    const clap_id id = readId(in_);
    switch (in_.u8() % 4) {
      case 0: {
        clap_param_info_t info;
        // This fill contains no zero byte and makes neither limit 0.0 or 1.0, so fields left
        // unwritten fail the check below.
        std::memset(&info, 0xCC, sizeof info);
        const bool known = params_->get_info(plugin_, id, &info);
        if (known != (id < 6)) fail("parameter info for the wrong indices");
        if (known && (std::memchr(info.name, 0, sizeof info.name) == nullptr || info.min_value != 0.0 ||
                      info.max_value != 1.0))
          fail("parameter info not filled");
        break;
      }
      case 1: {
        double v = 0.0;
        if (params_->get_value(plugin_, id, &v) != (id < 6)) fail("get_value for the wrong ids");
        break;
      }
      case 2: {
        const double value = readDouble(in_);
        // At most 23 of the 64 characters are offered, so a write beyond the capacity lands in the
        // 'X' filling and shows up. Capacity 0 must be refused even for a known id.
        const uint32_t capacity = in_.u8() % 24;
        char text[64];
        std::memset(text, 'X', sizeof text);
        const bool written = params_->value_to_text(plugin_, id, value, text, capacity);
        if (written != (id < 6 && capacity > 0)) return fail("value_to_text answered wrongly");
        if (!written) {
          if (text[0] != 'X') fail("a refused value_to_text wrote");
          return;
        }
        if (std::memchr(text, 0, capacity) == nullptr) return fail("text not terminated within the capacity");
        for (std::size_t i = capacity; i < sizeof text; ++i)
          if (text[i] != 'X') return fail("text written past the capacity");
        // Small capacities may cut the text short, so only larger ones must survive the round
        // trip. Texts are compared rather than doubles because a display can hold fewer digits
        // than the value.
        if (capacity > 8 && !std::isnan(value)) {
          double back = 0.0;
          char again[64];
          if (!params_->text_to_value(plugin_, id, text, &back)) return fail("a value's own text not read back");
          params_->value_to_text(plugin_, id, back, again, sizeof again);
          if (std::strcmp(text, again) != 0) fail("text read back shows differently");
        }
        break;
      }
      default: {
        const std::string text = readText(in_);
        double back = -7.0;
        if (params_->text_to_value(plugin_, id, text.c_str(), &back) && std::isnan(back))
          fail("text read as NaN");
        break;
      }
    }
  }

  void save() {
    TestStream stream({}, 1 + in_.u8() % 30);
    if (in_.u8() & 1) stream.failAfter(in_.u8() % 30, in_.u8() & 1 ? -1 : 0);
    const bool saved = state_->save(plugin_, stream.output());
    if (stream.emptyRequests() != 0) fail("asked to write no bytes");
    if (!saved) return;
    // Six floats of 4 bytes each; parameter 3, for instance, occupies bytes 12 to 15. A refused
    // save has already returned, as it promises nothing about the bytes.
    if (stream.bytes().size() != 24) return fail("saved state is not 24 bytes");
    for (clap_id i = 0; i < 6; ++i) {
      float stored = 0.0f;
      std::memcpy(&stored, stream.bytes().data() + 4 * i, 4);
      double v = 0.0;
      params_->get_value(plugin_, i, &v);
      if (static_cast<double>(stored) != v) fail("saved state differs from the values");
    }
  }

  void load() {
    // Sizes 0 to 39 cover states shorter than, equal to and longer than the 24 bytes that save()
    // expects.
    std::vector<unsigned char> bytes(in_.u8() % 40);
    in_.copy(bytes.data(), bytes.size());
    TestStream stream(bytes, 1 + in_.u8() % 30);
    if (in_.u8() & 1) stream.failAfter(in_.u8() % 30, in_.u8() & 1 ? -1 : 0);
    double before[6];
    for (clap_id i = 0; i < 6; ++i) params_->get_value(plugin_, i, &before[i]);
    const bool loaded = state_->load(plugin_, stream.input());
    if (stream.emptyRequests() != 0) fail("asked to read no bytes");
    for (clap_id i = 0; i < 6; ++i) {
      double v = 0.0;
      params_->get_value(plugin_, i, &v);
      // Written as a negated range so that NaN, which fails both comparisons, is reported too.
      if (loaded && !(v >= 0.0 && v <= 1.0)) fail("loaded value outside 0 .. 1");
      // Compares bits, so even a change from 0.0 to -0.0 counts.
      if (!loaded && std::memcmp(&v, &before[i], sizeof v) != 0) fail("a failed load changed a value");
    }
  }

  void queryExtension() {
    const std::string id = readText(in_);
    const void* extension = plugin_->get_extension(plugin_, id.c_str());
    const bool known = id == CLAP_EXT_AUDIO_PORTS || id == CLAP_EXT_PARAMS || id == CLAP_EXT_STATE ||
                       id == CLAP_EXT_LATENCY;
    // Fails both ways: for a known id without an extension and for an unknown id with one.
    if ((extension != nullptr) != known) fail("extension answer for " + id);
    clap_audio_port_info_t info;
    const uint32_t index = in_.u8() % 3;
    if (ports_->get(plugin_, index, in_.u8() & 1, &info) != (index == 0)) fail("port info for the wrong index");
  }

  void queryFactory() {
    const uint32_t index = in_.u8() % 3;
    if ((factory_->get_plugin_descriptor(factory_, index) != nullptr) != (index == 0))
      fail("descriptor for the wrong index");
    TestHost host(clap_version_t{in_.u8() % 3u, in_.u8() % 3u, 0});
    const std::string id = readText(in_);
    const clap_plugin_t* other = factory_->create_plugin(factory_, &host.record, id.c_str());
    // Both conditions are needed: a host of version 0.2.0 must get no instance even with the right
    // id, while 1.0.0 with kId must get one.
    const bool expected = host.record.clap_version.major >= 1 && id == kId;
    if ((other != nullptr) != expected) fail("instance created for the wrong host or id");
    // This second instance lives beside plugin_ and is destroyed before its own host goes out of
    // scope.
    if (other != nullptr) {
      other->init(other);
      other->destroy(other);
    }
  }

  // Every stored value is a number: NaN is refused wherever it comes from.
  void checkValues() {
    for (clap_id i = 0; i < 6; ++i) {
      double v = 0.0;
      if (!params_->get_value(plugin_, i, &v) || std::isnan(v)) return fail("a stored value is NaN or missing");
    }
  }

  const clap_plugin_factory_t* factory_;
  ByteReader in_;
  // Must outlive the instance, which was given its record; the destructor's body destroys the
  // instance before any member goes.
  TestHost host_;
  const clap_plugin_t* plugin_ = nullptr;
  const clap_plugin_params_t* params_ = nullptr;
  const clap_plugin_state_t* state_ = nullptr;
  const clap_plugin_audio_ports_t* ports_ = nullptr;
  std::string problem_;
};

}  // namespace

// A new Run for each script keeps instances and values from carrying over to the next one.
std::string ClapFuzzSession::run(const uint8_t* data, std::size_t size) const {
  if (factory_ == nullptr) return "no factory";
  Run run(factory_, data, size);
  return run.go();
}

}  // namespace keldarro::reliability
