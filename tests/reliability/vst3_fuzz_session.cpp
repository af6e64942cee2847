/*
 * Turns a byte string into a series of host calls on a fresh plug-in object and compares the
 * answers with ones worked out here from the same arguments. Script::run creates the object, calls
 * step until a problem, the end of the bytes or the step limit, then tears down and checks the
 * reference counts. Steps draw their kind and arguments from one shared reader, so the order of
 * reads is the script format. setup keeps the accepted rate in rate_, from which block picks its
 * output limit. An empty string means no problem.
 */
#include "vst3_fuzz_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "byte_reader.h"
#include "output_bound.h"
#include "plugin_factory.h"
#include "sample_rate_rule.h"
#include "vst3_host_objects.h"

namespace keldarro::reliability {
namespace {

using namespace vst3;

// Exclusive limit: block takes a 16-bit value modulo this, so the longest block has 2099 frames.
constexpr int32 kMaxFrames = 2100;

// Values worth hitting more often than a random bit pattern would.
double interestingDouble(ByteReader& in) {
  // Half of the first bytes pick from this table, a quarter give an even spread over 0..1 with
  // both ends included, and the rest take eight raw bytes. A first byte of 20 gives 20 % 12 = 8,
  // the NaN.
  static const double kValues[] = {0.0, 1.0, 0.5, -0.0, 1e-300, -1.0, 2.0, 1e300,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), 0.999999999};
  const uint8_t pick = in.u8();
  if (pick < 128) return kValues[pick % (sizeof kValues / sizeof kValues[0])];
  if (pick < 192) return static_cast<double>(in.u16()) / 65535.0;
  return in.f64();
}

double sampleRate(ByteReader& in) {
  // 999.99 and 1.1e7 sit just beside 1000 and 1e7, so both sides of those values are tried. A
  // first byte of 19 gives 19 % 11 = 8, which is 1e7.
  static const double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0, 1000.0,
                                  999.99,  1e7,     1.1e7,   0.0};
  const uint8_t pick = in.u8();
  return pick < 200 ? kRates[pick % (sizeof kRates / sizeof kRates[0])] : in.f64();
}

class Script {
 public:
  explicit Script(ByteReader& in) : in_(in) {}

  std::string run() {
    void* object = nullptr;
    IPluginFactory* factory = keldarro::moduleFactory();
    PClassInfo info{};
    factory->getClassInfo(0, &info);
    if (factory->createInstance(reinterpret_cast<const char*>(info.cid), kIidIComponent.data(), &object) !=
        kResultOk)
      return "createInstance failed";
    component_ = static_cast<IComponent*>(object);
    component_->queryInterface(kIidIAudioProcessor.data(), &object);
    processor_ = static_cast<IAudioProcessor*>(object);
    component_->queryInterface(kIidIEditController.data(), &object);
    controller_ = static_cast<IEditController*>(object);
    component_->initialize(&context_);
    std::string problem;
    // Emptiness is tested only between steps, so a step that begins on the last byte still asks
    // for its arguments and depends on how the reader answers past its end.
    for (int steps = 0; problem.empty() && !in_.empty() && steps < 400; ++steps) problem = step();
    // The two queried interfaces each hold a reference. They go first, so that the release after
    // terminate is the last one and must answer 0.
    processor_->release();
    controller_->release();
    component_->terminate();
    if (problem.empty() && component_->release() != 0) problem = "references left after the last release";
    factory->release();
    // Read only after the component is gone: a context or handler it still holds shows up here as
    // a nonzero count.
    if (problem.empty() && (context_.references() != 0 || handler_.references() != 0))
      problem = "host objects still referenced";
    return problem;
  }

 private:
  std::string step() {
    switch (in_.u8() % 12) {
      case 0: return setup();
      case 1: return in_.u8() & 1 ? block<double>() : block<float>();
      case 2: {
        // Ids 0 to 5 exist; 6 and 7 are drawn too, to check the refusal. NaN is refused for any
        // id, while infinities and values such as 2.0 must be accepted and then read back within
        // 0..1 by checkValues.
        const ParamID id = in_.u8() % 8;
        const double value = interestingDouble(in_);
        const tresult r = controller_->setParamNormalized(id, value);
        const bool valid = id < 6 && !std::isnan(value);
        if (r != (valid ? kResultOk : kInvalidArgument)) return "setParamNormalized answered " + std::to_string(r);
        return checkValues();
      }
      case 3: {
        std::vector<unsigned char> bytes(in_.u8() % 40);
        in_.copy(bytes.data(), bytes.size());
        vst2host::MemoryStream stream(bytes);
        const tresult r = in_.u8() & 1 ? component_->setState(&stream) : controller_->setComponentState(&stream);
        // 24 bytes is the length getState writes in case 4. Lengths 0 to 23 must answer
        // kResultFalse and 24 to 39 must succeed. The bytes are arbitrary, so the values are
        // checked after either answer.
        if (r != (bytes.size() >= 24 ? kResultOk : kResultFalse)) return "setState answered " + std::to_string(r);
        return checkValues();
      }
      case 4: {
        vst2host::MemoryStream stream;
        if (component_->getState(&stream) != kResultOk || stream.bytes().size() != 24) return "getState failed";
        return {};
      }
      case 5: {
        String128 text;
        // Fills the text with nonzero characters, so a zero found below must have been written by
        // the call.
        std::memset(text, 0x55, sizeof text);
        const ParamID id = in_.u8() % 8;
        const tresult r = controller_->getParamStringByValue(id, interestingDouble(in_), text);
        if (r != (id < 6 ? kResultOk : kInvalidArgument)) return "getParamStringByValue answered " + std::to_string(r);
        if (r == kResultOk && std::find(std::begin(text), std::end(text), 0) == std::end(text))
          return "a display text without its terminator";
        return {};
      }
      case 6: {
        String128 text = {};
        const std::size_t length = in_.u8() % 130;
        // Lengths 128 and 129 fill the whole array, which can leave the text without a terminator.
        // The literal has exactly 16 characters, so % 16 never picks its own final zero.
        for (std::size_t i = 0; i < length && i < 128; ++i)
          text[i] = in_.u8() & 1 ? static_cast<char16>(in_.u16()) : static_cast<char16>("0123456789.-+ en"[in_.u8() % 16]);
        // Lies outside 0..1, so a call that reports success without writing the value is caught.
        ParamValue value = -7.0;
        if (controller_->getParamValueByString(in_.u8() % 8, text, &value) == kResultOk && !(value >= 0.0 && value <= 1.0))
          return "a parsed value outside 0..1";
        return {};
      }
      case 7: {
        const uint8_t which = in_.u8();
        const TBool state = in_.u8();
        tresult r = kResultOk;
        if (which % 3 == 0) r = component_->setActive(state);
        if (which % 3 == 1) r = processor_->setProcessing(state);
        if (which % 3 == 2) {
          const MediaType type = in_.u8() % 3;
          const BusDirection dir = in_.u8() % 3;
          // The cast to int8_t makes half of the byte values negative indexes, for example 0xFF
          // becomes -1. Only index 0 of the audio input or output exists.
          const int32 index = static_cast<int8_t>(in_.u8());
          const tresult expected = type == kAudio && dir < 2 && index == 0 ? kResultOk : kInvalidArgument;
          if (component_->activateBus(type, dir, index, state) != expected) return "activateBus answered wrongly";
        }
        return r == kResultOk ? std::string() : "setActive or setProcessing refused";
      }
      case 8: {
        SpeakerArrangement ins[3] = {in_.u64(), in_.u64(), in_.u64()}, outs[3] = {in_.u64(), in_.u64(), in_.u64()};
        const int32 ni = in_.u8() % 4, no = in_.u8() % 4;
        // A count of 0 goes with a null array. Only one stereo input with one stereo output is
        // accepted, and the array entries beyond the counts must not matter.
        const tresult r = processor_->setBusArrangements(ni > 0 ? ins : nullptr, ni, no > 0 ? outs : nullptr, no);
        const bool stereo = ni == 1 && no == 1 && ins[0] == kArrangementStereo && outs[0] == kArrangementStereo;
        if (r != (stereo ? kResultTrue : kResultFalse)) return "setBusArrangements answered wrongly";
        return {};
      }
      case 9: {
        char iid[16];
        in_.copy(iid, sizeof iid);
        static const Uid* kKnown[] = {&kIidFUnknown, &kIidIComponent, &kIidIEditController, &kIidIAudioProcessor,
                                      &kIidIConnectionPoint, &kIidIPluginBase};
        const uint8_t pick = in_.u8();
        const char* asked = pick < 128 ? kKnown[pick % 6]->data() : iid;
        // Starts as a non-null dummy, so a refused query that leaves the pointer untouched is
        // reported: failure has to write null.
        void* obj = reinterpret_cast<void*>(1);
        FUnknown* faces[3] = {component_, processor_, controller_};
        const tresult r = faces[in_.u8() % 3]->queryInterface(asked, &obj);
        if ((r == kResultOk) != (obj != nullptr)) return "queryInterface's answer and pointer disagree";
        // Gives back the reference the query added; without this the final count in run would not
        // reach 0.
        if (obj != nullptr) static_cast<FUnknown*>(obj)->release();
        return {};
      }
      case 10: {
        const uint8_t which = in_.u8() % 3;
        if (which == 0) controller_->setComponentHandler(in_.u8() & 1 ? &handler_ : nullptr);
        if (which == 1) {
          ParameterInfo info{};
          const int32 index = static_cast<int8_t>(in_.u8());
          if ((controller_->getParameterInfo(index, &info) == kResultOk) != (index >= 0 && index < 6))
            return "getParameterInfo answered wrongly";
        }
        if (which == 2) {
          const double plain = controller_->plainParamToNormalized(in_.u8() % 8, interestingDouble(in_));
          const double normalized = controller_->normalizedParamToPlain(in_.u8() % 8, interestingDouble(in_));
          // Written as a negated range test because comparisons with NaN are false, so NaN fails
          // here too. Ids 6 and 7 and non-finite arguments must also give a value in 0..1.
          if (!(plain >= 0.0 && plain <= 1.0 && normalized >= 0.0 && normalized <= 1.0))
            return "a plain or normalized value outside 0..1";
        }
        return {};
      }
      default: {
        BusInfo bus{};
        const MediaType type = in_.u8() % 3;
        const BusDirection dir = in_.u8() % 3;
        const int32 index = static_cast<int8_t>(in_.u8());
        const bool exists = type == kAudio && dir < 2 && index == 0;
        if ((component_->getBusInfo(type, dir, index, &bus) == kResultOk) != exists) return "getBusInfo answered wrongly";
        if (component_->getBusCount(type, dir) != (type == kAudio && dir < 2 ? 1 : 0)) return "getBusCount wrong";
        return {};
      }
    }
  }

  std::string setup() {
    // Sample size 2 and block sizes of 0 or below are drawn so that refusals are checked; the
    // mode, 0 to 3, plays no part in validity. Braces evaluate left to right, which fixes the
    // order of the reads.
    ProcessSetup s{static_cast<int32>(in_.u8() % 4), static_cast<int32>(in_.u8() % 3),
                   static_cast<int16_t>(in_.u16()), sampleRate(in_)};
    const float asFloat = static_cast<float>(s.sampleRate);
    const bool valid = s.maxSamplesPerBlock > 0 && s.symbolicSampleSize < 2 && isAcceptedSampleRate(asFloat);
    const tresult r = processor_->setupProcessing(&s);
    if (r != (valid ? kResultOk : kInvalidArgument)) return "setupProcessing answered " + std::to_string(r);
    // A refused set-up must leave the old rate in force, so rate_ changes only on success.
    if (valid) rate_ = asFloat;
    return {};
  }

  template <typename Sample>
  std::string block() {
    const int32 frames = in_.u8() & 1 ? 0 : static_cast<int32>(in_.u16() % kMaxFrames);
    // Bit 0 is in place, bits 1-2 the input channels, bits 3-4 the output channels and bit 5 a
    // null input pointer. 0x34 gives separate buffers, 2 inputs, 2 outputs and one null pointer.
    const uint8_t shape = in_.u8();
    const bool inPlace = shape & 1;
    const int32 inChannels = (shape >> 1) % 4, outChannels = (shape >> 3) % 4;
    const bool nullChannel = (shape >> 5) & 1;
    // Three input channels followed by three output channels. The extra sample in each keeps the
    // pointers distinct and non-null in a block of 0 frames.
    std::vector<Sample> storage(static_cast<std::size_t>(frames + 1) * 6);
    for (std::size_t i = 0; i < storage.size(); ++i)
      storage[i] = static_cast<Sample>(std::sin(0.01 * static_cast<double>(i)) * 0.8);
    if (in_.u8() == 0 && !storage.empty()) storage[0] = std::numeric_limits<Sample>::quiet_NaN();
    Sample* channels[6];
    for (int c = 0; c < 6; ++c) channels[c] = storage.data() + static_cast<std::size_t>(c) * (frames + 1);
    Sample* ins[3] = {channels[0], channels[1], channels[2]};
    Sample* outs[3] = {inPlace ? channels[0] : channels[3], inPlace ? channels[1] : channels[4], channels[5]};
    if (nullChannel) ins[in_.u8() % 3] = nullptr;
    // Covers the three input channels only. The later memcmp compares bits, so an untouched NaN
    // counts as equal.
    const std::vector<Sample> inputCopy(storage.begin(), storage.begin() + 3 * (frames + 1));

    vst2host::ParameterChangeList changes;
    const int points = in_.u8() % 10;
    // Offsets keep the sign of the 16-bit value and run from -2109 to 2109, so points fall before,
    // inside and after the block, in no particular order.
    for (int i = 0; i < points; ++i)
      changes.add(in_.u8() % 8, static_cast<int16_t>(in_.u16()) % (kMaxFrames + 10), interestingDouble(in_));

    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = inChannels;
    outBus.numChannels = outChannels;
    // All flags start set, so the adapter has to clear them itself to pass the check after
    // process.
    outBus.silenceFlags = ~0ull;
    if constexpr (sizeof(Sample) == sizeof(float)) {
      inBus.channelBuffers32 = ins;
      outBus.channelBuffers32 = outs;
    } else {
      inBus.channelBuffers64 = ins;
      outBus.channelBuffers64 = outs;
    }
    ProcessData data{};
    data.symbolicSampleSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
    data.numSamples = frames;
    data.numInputs = in_.u8() % 5 == 0 ? 0 : 1;
    data.numOutputs = in_.u8() % 5 == 0 ? 0 : 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = in_.u8() % 4 == 0 ? nullptr : &changes;
    // Success is expected whatever the last set-up said: frames and precision are drawn without
    // looking at its block size or sample size.
    if (processor_->process(&data) != kResultOk) return "process refused a block";
    if (data.numOutputs == 1 && outBus.silenceFlags != 0) return "silence flags left set";
    if (!inPlace && std::memcmp(inputCopy.data(), storage.data(), inputCopy.size() * sizeof(Sample)) != 0)
      return "separate input buffers were written";
    // The bound holds for filter states built by the design in force: it is
    // checked while every block so far ran at one rate with stable stages.
    if (processedRate_ != 0.0f && processedRate_ != rate_) boundHolds_ = false;
    if (rate_ < 32000.0f) boundHolds_ = false;
    processedRate_ = rate_;
    if (boundHolds_) {
      const auto found = bounds_.find(rate_);
      // The bound is worked out on the first checked block and then reused. As a change of rate
      // between blocks ends the check, the map gets at most one entry.
      const OutputBound bound =
          found != bounds_.end() ? found->second : (bounds_[rate_] = outputBound(rate_, 1.0));
      const double limit = sizeof(Sample) == sizeof(float) ? bound.floatPath : bound.doublePath;
      // Only the first two output channels are compared; a third may be offered but is not looked
      // at. The negated comparison also reports NaN.
      for (int32 c = 0; c < std::min(outChannels, 2); ++c)
        for (int32 f = 0; f < frames && data.numOutputs == 1; ++f)
          if (!(std::fabs(static_cast<double>(outs[c][f])) <= limit))
            return "output " + std::to_string(static_cast<double>(outs[c][f])) + " beyond the chain's bound " +
                   std::to_string(limit) + " at " + std::to_string(rate_) + " Hz, channel " + std::to_string(c) +
                   ", frame " + std::to_string(f) + " of " + std::to_string(frames);
    }
    return checkValues();
  }

  // Every value the controller reports is a normalized value.
  std::string checkValues() {
    for (ParamID id = 0; id < 6; ++id) {
      const double v = controller_->getParamNormalized(id);
      if (!(v >= 0.0 && v <= 1.0)) return "a parameter outside 0..1: " + std::to_string(v);
    }
    return {};
  }

  ByteReader& in_;
  IComponent* component_ = nullptr;
  IAudioProcessor* processor_ = nullptr;
  IEditController* controller_ = nullptr;
  vst2host::HostContext context_;
  vst2host::ComponentHandler handler_;
  // The rate assumed for blocks that come before any accepted set-up.
  float rate_ = 44100.0f;
  float processedRate_ = 0.0f;
  bool boundHolds_ = true;
  std::map<float, OutputBound> bounds_;
};

}  // namespace

std::string runVst3Script(const uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  return Script(in).run();
}

}  // namespace keldarro::reliability
