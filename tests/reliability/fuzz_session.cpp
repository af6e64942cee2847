/*
 * Decodes a byte string into host calls and compares what the plug-in does with what a model
 * expects. FuzzSession::run builds an Interpreter, which creates a probe and the instance under
 * test, then repeats one cycle until the bytes run out: pick an operation, perform it with
 * arguments read from the same bytes, and run the checks common to all operations. Problems travel
 * as strings, an empty one meaning none, and the first that is not empty ends the run. The
 * parameter model, the copy of the AEffect record and the last handed-out chunk carry expectations
 * from step to step and start afresh whenever an instance is opened.
 */
#include "fuzz_session.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "byte_reader.h"
#include "float_environment.h"
#include "hosts.h"
#include "opcode_arguments.h"
#include "parameter_model.h"
#include "script_format.h"
#include "signal_source.h"
#include "stored_values.h"

namespace keldarro::reliability {
namespace {

// Frames past the end of every processing buffer, which must stay as they were.
constexpr int32_t kGuardFrames = 8;
// Both patterns have an all-ones exponent and a nonzero fraction, which makes them NaNs: an output
// frame the plug-in leaves unwritten therefore also fails the finiteness check.
constexpr uint32_t kFloatCanary = 0x7FA5A5A5u;
constexpr uint64_t kDoubleCanary = UINT64_C(0x7FF5A5A5A5A5A5A5);

template <typename Sample>
Sample canary() {
  Sample value;
  if constexpr (sizeof(Sample) == 4) {
    std::memcpy(&value, &kFloatCanary, sizeof value);
  } else {
    std::memcpy(&value, &kDoubleCanary, sizeof value);
  }
  return value;
}

template <typename Sample>
bool isCanary(Sample value) {
  // The bytes are compared because a NaN is unequal even to itself under ==.
  const Sample c = canary<Sample>();
  return std::memcmp(&value, &c, sizeof value) == 0;
}

template <typename Sample>
Sample rawSample(ByteReader& in) {
  if constexpr (sizeof(Sample) == 4) {
    return in.f32();
  } else {
    return in.f64();
  }
}

const char* opName(Op op) {
  switch (op) {
    case Op::kDispatch: return "dispatch";
    case Op::kSetParameter: return "setParameter";
    case Op::kGetParameter: return "getParameter";
    case Op::kProcessFloat: return "processReplacing";
    case Op::kProcessDouble: return "processDoubleReplacing";
    case Op::kSetChunk: return "setChunk";
    case Op::kGetChunk: return "getChunk";
    case Op::kSetSampleRate: return "setSampleRate";
    case Op::kReopen: return "reopen";
    case Op::kAccumulate: return "process";
    case Op::kFloatEnvironment: return "float environment";
    case Op::kCount: break;
  }
  return "?";
}

class Interpreter {
 public:
  Interpreter(const PluginUnderTest& plugin, const uint8_t* data, std::size_t size)
      : plugin_(plugin), in_(data, size) {}

  // Runs after an early return from run as well. close skips a null pointer, which is what open
  // leaves after a failed creation and reopen after effClose, so no instance is closed twice.
  ~Interpreter() {
    close(effect_);
    close(probe_);
  }

  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  std::string run() {
    probe_ = plugin_.entry(quietHost);
    if (probe_ == nullptr || !open()) return "the entry point gave no instance";
    for (int step = 0; !in_.empty(); ++step) {
      // The remainder turns any byte into a valid operation, so kCount itself never comes up.
      const Op op = static_cast<Op>(in_.u8() % static_cast<uint8_t>(Op::kCount));
      std::string problem = perform(op);
      // afterCall reads through effect_, which is null after a failed reopen; it may run only when
      // perform reported nothing.
      if (problem.empty()) problem = afterCall();
      if (!problem.empty()) return "step " + std::to_string(step) + " (" + opName(op) + "): " + problem;
    }
    return "";
  }

 private:
  static void close(AEffect*& effect) {
    if (effect != nullptr) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    effect = nullptr;
  }

  bool open() {
    effect_ = plugin_.entry(quietHost);
    if (effect_ == nullptr) return false;
    // The record is copied before any call is made on the instance, so afterCall compares against
    // its state at creation. The chunk pointer has to go too, since it came from the instance
    // before this one.
    std::memcpy(&record_, effect_, sizeof record_);
    model_.reset();
    handedOut_ = nullptr;
    return true;
  }

  std::string perform(Op op) {
    switch (op) {
      case Op::kDispatch: return dispatch();
      case Op::kSetParameter: {
        const VstInt32 index = readInt32(in_);
        const float value = readFloat(in_);
        effect_->setParameter(effect_, index, value);
        model_.set(index, value);
        return checkParameters(effect_, model_, environment_.flushing());
      }
      case Op::kGetParameter: return checkParameters(effect_, model_, environment_.flushing());
      case Op::kProcessFloat: return process<float>(false);
      case Op::kProcessDouble: return process<double>(false);
      case Op::kSetChunk: return setChunk(readInt32(in_));
      case Op::kGetChunk: {
        const VstInt32 index = readInt32(in_);
        return getChunk(index, (in_.u8() & 1) != 0);
      }
      case Op::kSetSampleRate: effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, readFloat(in_)); return "";
      case Op::kReopen: return reopen(0, 0);
      case Op::kAccumulate: return process<float>(true);
      case Op::kFloatEnvironment: environment_.select(in_.u8()); return "";
      case Op::kCount: break;
    }
    return "";
  }

  std::string dispatch() {
    const VstInt32 opcode = readOpcode(in_);
    const VstInt32 index = readInt32(in_);
    const VstIntPtr value = readIntPtr(in_);
    const float opt = readFloat(in_);
    // These three have operations of their own, with the checks that go
    // with them.
    if (opcode == effClose) return reopen(index, value);
    if (opcode == effGetChunk) return getChunk(index, (in_.u8() & 1) != 0);
    if (opcode == effSetChunk) return setChunk(index);
    OpcodeArguments arguments(opcode, in_);
    effect_->dispatcher(effect_, opcode, index, arguments.value(value), arguments.ptr(), opt);
    return arguments.check();
  }

  std::string reopen(VstInt32 index, VstIntPtr value) {
    // One byte value in four (0, 4, 8 and so on) first tries a host that refuses the version
    // query. The instance under test is still open then, and stays so if the attempt is reported.
    if ((in_.u8() & 3) == 0) {
      AEffect* refused = plugin_.entry(refusingHost);
      if (refused != nullptr) {
        close(refused);
        return "an instance was created for a host that answered 0 to the version query";
      }
    }
    const VstIntPtr closed = effect_->dispatcher(effect_, effClose, index, value, nullptr, 0.0f);
    // Cleared before the answer is looked at, so that returning a problem does not make the
    // destructor close the instance again.
    effect_ = nullptr;
    if (closed != 1) return "effClose answered " + std::to_string(closed);
    if (!open()) return "the entry point gave no instance";
    return checkParameters(effect_, model_, environment_.flushing());
  }

  std::string getChunk(VstInt32 index, bool nullSlot) {
    if (nullSlot) {
      const VstIntPtr size = effect_->dispatcher(effect_, effGetChunk, index, 0, nullptr, 0.0f);
      return size == 0 ? "" : "getChunk without a place for the pointer answered " + std::to_string(size);
    }
    void* block = nullptr;
    const VstIntPtr size = effect_->dispatcher(effect_, effGetChunk, index, 0, &block, 0.0f);
    if (size != kChunkBytes) return "getChunk answered " + std::to_string(size) + " bytes";
    if (block == nullptr) return "getChunk answered 24 bytes but handed out no block";
    // Both the pointer and the bytes are kept: afterCall compares them after every later step,
    // until the next getChunk or a reopen replaces them.
    handedOut_ = static_cast<const unsigned char*>(block);
    std::memcpy(handedOutCopy_, handedOut_, sizeof handedOutCopy_);
    return checkHandedOutChunk(handedOut_, model_, probe_, environment_.flushing());
  }

  std::string setChunk(VstInt32 index) {
    const bool nullBlock = (in_.u8() & 1) != 0;
    // One value more than there are content tags. The extra one asks for the last handed-out
    // block; when there is none, the bytes stay all zero and go in as they are.
    const uint8_t contentTag = in_.u8() % (kChunkContentTagCount + 1);
    const std::size_t length = in_.u16() % (kMaxChunkBytes + 1);
    std::vector<unsigned char> bytes(length, 0);
    if (contentTag == kChunkRaw) in_.copy(bytes.data(), length);
    if (contentTag == kChunkOfFloats) {
      // The floats go in lowest byte first and are cut at the block's length: 10 bytes hold two
      // whole floats and the first two bytes of a third. All six are read from the script whatever
      // the length, so the length does not shift the bytes that later steps see.
      for (std::size_t i = 0; i < 6; ++i) {
        const float v = readFloat(in_);
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (std::size_t b = 0; b < 4 && 4 * i + b < length; ++b)
          bytes[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
      }
    }
    VstIntPtr byteSize = static_cast<VstIntPtr>(length);
    switch (in_.u8() % kChunkSizeTagCount) {
      // The remainder keeps the claimed size from going below zero: for 24 bytes, a script byte of
      // 30 takes off 30 % 25 = 5 and claims 19.
      case kSizeShorter: byteSize -= static_cast<VstIntPtr>(in_.u8() % (length + 1)); break;
      // Gives -1 down to -65536, never 0.
      case kSizeNegative: byteSize = -1 - static_cast<VstIntPtr>(in_.u16()); break;
      default: break;
    }
    // The host handing back the very block the plug-in gave it, as hosts
    // that restore straight from the last save do.
    const bool handedBack = contentTag == kChunkContentTagCount && handedOut_ != nullptr;
    void* block = nullBlock ? nullptr : bytes.data();
    if (handedBack) {
      block = const_cast<unsigned char*>(handedOut_);
      byteSize = kChunkBytes;
    }
    if (nullBlock) byteSize = readIntPtr(in_);
    effect_->dispatcher(effect_, effSetChunk, index, byteSize, block, 0.0f);
    // A null block leaves the model as it was, so the check below then expects every parameter to
    // have kept its value.
    if (block != nullptr) model_.load(block, static_cast<VstInt32>(byteSize));
    return checkParameters(effect_, model_, environment_.flushing());
  }

  // Fills `count` samples, either straight from the script or from a generator described by a few
  // script bytes, which lets a short script drive a long block. Frames from `count` on are left
  // alone and keep their canaries.
  template <typename Sample>
  void fill(Sample* out, int32_t count) {
    const uint8_t tag = in_.u8() % kSignalTagCount;
    if (tag == kRawSamples) {
      for (int32_t i = 0; i < count; ++i) out[i] = rawSample<Sample>(in_);
      return;
    }
    Signal kind = Signal::kSilence;
    double level = 0.0;
    uint32_t period = 1;
    uint64_t seed = 1;
    uint32_t nonFinitePeriod = 0;
    switch (tag) {
      case kDc: kind = Signal::kDc, level = readFloat(in_); break;
      case kNoise: kind = Signal::kNoise, seed = in_.u32(), level = readFloat(in_); break;
      case kImpulses: kind = Signal::kImpulses, period = in_.u16(), level = readFloat(in_); break;
      case kNoiseWithNonFinite:
        kind = Signal::kNoise, seed = in_.u32(), level = 1.0, nonFinitePeriod = 1 + in_.u8();
        break;
      default: break;
    }
    SignalSource source(kind, level, period, seed);
    for (int32_t i = 0; i < count; ++i) {
      // A period of 3 spoils frames 2, 5 and 8, and a period of 1 spoils every frame; 0 means
      // none. The generator does not advance on a spoiled frame, so its next value goes to the
      // next good one.
      const bool bad = nonFinitePeriod != 0 && i % nonFinitePeriod == nonFinitePeriod - 1;
      out[i] = static_cast<Sample>(bad ? nonFinite(static_cast<uint32_t>(i)) : source.next());
    }
  }

  // Splits the buffer at `frames`: below it every sample must be finite, from it on every sample
  // must still be the canary. For a 16-frame call that means samples 0 to 15 and 16 to 23.
  template <typename Sample>
  static std::string checkWritten(const std::vector<Sample>& buffer, int32_t frames, const char* which) {
    for (int32_t i = 0; i < static_cast<int32_t>(buffer.size()); ++i) {
      if (i < frames && !isFiniteValue(buffer[i]))
        return std::string(which) + " sample " + std::to_string(i) + " is not finite";
      if (i >= frames && !isCanary(buffer[i]))
        return std::string(which) + " sample " + std::to_string(i) + " was written beyond the " +
               std::to_string(frames) + " frames of the call";
    }
    return "";
  }

  // Compares bytes, not values, because the buffers hold NaN canaries and may hold NaN input. Both
  // vectors must have the same length.
  template <typename Sample>
  static bool untouched(const std::vector<Sample>& now, const std::vector<Sample>& before) {
    return std::memcmp(now.data(), before.data(), now.size() * sizeof(Sample)) == 0;
  }

  // One processing call of the precision of Sample, or with `accumulating`
  // the deprecated accumulating entry, in one of the buffer layouts.
  template <typename Sample>
  std::string process(bool accumulating) {
    const int32_t frames = readFrames(in_);
    uint8_t layout = in_.u8() % kLayoutTagCount;
    const int nullChannel = layout == kNullChannel ? in_.u8() & 1 : 0;
    // Accumulating adds to what the host's outputs hold, so they must hold
    // something, and in place it would add the input to itself.
    if (accumulating && (layout == kInPlace || layout == kCrossed)) layout = kSeparate;
    // A negative or zero count still gets buffers, made up of guard frames alone, while the call
    // below receives the count as the script gave it. Any write it makes at the start of a buffer
    // then shows up.
    const int32_t used = frames > 0 ? frames : 0;
    const std::size_t length = static_cast<std::size_t>(used + kGuardFrames);
    std::vector<Sample> inL(length, canary<Sample>()), inR(length, canary<Sample>());
    std::vector<Sample> outL(length, canary<Sample>()), outR(length, canary<Sample>());
    if (accumulating) {
      std::fill(outL.begin(), outL.begin() + used, Sample(0.25));
      std::fill(outR.begin(), outR.begin() + used, Sample(-0.25));
    }
    fill(inL.data(), used);
    fill(inR.data(), used);
    // Taken after the inputs are filled and before the call, as the reference for all the
    // untouched checks below.
    const std::vector<Sample> givenL = inL, givenR = inR, blankL = outL, blankR = outR;

    Sample* ins[2] = {inL.data(), inR.data()};
    Sample* outs[2] = {outL.data(), outR.data()};
    Sample** inputs = ins;
    Sample** outputs = outs;
    // The pointer arrays are redirected, not the buffers: in both of these layouts the plug-in
    // writes into inL and inR, and outL and outR are never passed.
    if (layout == kInPlace) outs[0] = ins[0], outs[1] = ins[1];
    if (layout == kCrossed) outs[0] = ins[1], outs[1] = ins[0];
    if (layout == kNullArrays) inputs = outputs = nullptr;
    // Only an input pointer is dropped. The outputs stay valid, so output written in spite of the
    // missing channel is caught below.
    if (layout == kNullChannel) ins[nullChannel] = nullptr;

    if constexpr (sizeof(Sample) == 4) {
      if (accumulating)
        effect_->process(effect_, inputs, outputs, frames);
      else
        effect_->processReplacing(effect_, inputs, outputs, frames);
    } else {
      effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
    }

    // With no frames, no arrays or a missing channel the call is expected to do nothing at all, so
    // all four buffers must be byte for byte as before, not merely finite.
    const bool written = frames > 0 && layout != kNullArrays && layout != kNullChannel;
    if (!written) {
      if (untouched(inL, givenL) && untouched(inR, givenR) && untouched(outL, blankL) && untouched(outR, blankR))
        return "";
      return "a call that cannot process (" + std::to_string(frames) + " frames, layout " + std::to_string(layout) +
             ") wrote into a buffer";
    }
    if (layout == kSeparate) {
      if (!untouched(inL, givenL) || !untouched(inR, givenR)) return "the input buffers were written";
      std::string problem = checkWritten(outL, used, "left output");
      return problem.empty() ? checkWritten(outR, used, "right output") : problem;
    }
    // With shared buffers the inputs may be overwritten, so inL and inR are checked as outputs.
    // The unused outL and outR serve as extra guards.
    std::string problem = checkWritten(inL, used, "left buffer (in place)");
    if (problem.empty()) problem = checkWritten(inR, used, "right buffer (in place)");
    if (problem.empty() && !(untouched(outL, blankL) && untouched(outR, blankR)))
      problem = "a buffer the host did not pass was written";
    return problem;
  }

  // The checks that hold after every operation, whatever it was. They compare with what open and
  // getChunk saved, so a change is reported at the first step after which it can be seen.
  std::string afterCall() {
    if (std::memcmp(&record_, effect_, sizeof record_) != 0) return "the AEffect record changed";
    if (handedOut_ != nullptr && std::memcmp(handedOut_, handedOutCopy_, sizeof handedOutCopy_) != 0)
      return "the last chunk handed out changed before the next getChunk";
    // Without engineStateOf the plug-in can be judged only by what the host sees, and the checks
    // of its internals are skipped.
    if (plugin_.engineStateOf != nullptr) {
      int slot = -1;
      const char* name = firstSubnormal(*plugin_.engineStateOf(effect_), slot);
      if (*name != '\0')
        return std::string("the engine state holds a subnormal number in ") + name +
               (slot >= 0 ? "[" + std::to_string(slot) + "]" : "");
      name = firstNonFiniteFixedValue(*plugin_.engineStateOf(effect_), slot);
      if (*name != '\0')
        return std::string("the engine state holds a value that is not finite in ") + name +
               (slot >= 0 ? "[" + std::to_string(slot) + "]" : "");
    }
    return "";
  }

  PluginUnderTest plugin_;
  ByteReader in_;
  // Destroyed after the destructor's body, so both instances are closed in the mode the script
  // chose last, and the caller's mode comes back afterwards.
  FloatEnvironment environment_;
  AEffect* effect_ = nullptr;
  // A second instance that gets none of the script's calls and outlives every reopen; it is there
  // for checkHandedOutChunk to use.
  AEffect* probe_ = nullptr;
  AEffect record_{};
  ParameterModel model_;
  // Memory of the plug-in's, not owned here; null until the current instance has handed out a
  // chunk.
  const unsigned char* handedOut_ = nullptr;
  unsigned char handedOutCopy_[kChunkBytes] = {};
};

}  // namespace

// The Interpreter lives for this one call, so neither instances nor expectations pass from one
// script to the next.
std::string FuzzSession::run(const uint8_t* data, std::size_t size) const {
  return Interpreter(plugin_, data, size).run();
}

}  // namespace keldarro::reliability
