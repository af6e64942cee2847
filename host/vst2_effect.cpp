/*
 * Adapts a loaded plug-in to the Effect interface, over a PluginInstance that it either owns or
 * borrows. The parameter list is read once, at construction. `start` must come before `process`,
 * because it sizes the pointer arrays and silent buffers that processing uses. A block is cut
 * where parameters change inside it, and each piece goes to the record's entry for its sample
 * type. The state is the current program's chunk, for plug-ins that declare chunks.
 */
#include "vst2_effect.h"

#include <algorithm>
#include <type_traits>

#include "chunk_refusal.h"
#include "host_error.h"
#include "offline_render.h"
#include "plugin_instance.h"

namespace vst2host {
namespace {

// The flag and the pointer must both be there. Otherwise callPlugin falls back to the older
// accumulating entry.
bool canReplace(const AEffect& effect) {
  return (effect.flags & effFlagsCanReplacing) != 0 && effect.processReplacing != nullptr;
}

std::vector<EffectParameter> listParameters(PluginInstance& plugin) {
  std::vector<EffectParameter> parameters;
  parameters.reserve(static_cast<std::size_t>(plugin.numParams()));
  for (int i = 0; i < plugin.numParams(); ++i) {
    // VST 2 has no defaults; the value a fresh instance holds stands in.
    parameters.push_back({std::to_string(i), plugin.parameterName(i), plugin.parameterLabel(i), 0.0, 1.0,
                          static_cast<double>(plugin.parameter(i))});
  }
  return parameters;
}

}  // namespace

// Members are initialized in the order the class declares them: `owned_`, then `plugin_`, then
// `parameters_`. Each uses the one before it, so moving the declarations would dereference an
// empty pointer.
Vst2Effect::Vst2Effect(const std::string& path)
    : owned_(std::make_unique<PluginInstance>(path)), plugin_(*owned_), parameters_(listParameters(plugin_)) {}

// `owned_` stays empty here, so destroying this object leaves the plug-in loaded.
Vst2Effect::Vst2Effect(PluginInstance& plugin) : plugin_(plugin), parameters_(listParameters(plugin_)) {}

// Defined here because the header only declares PluginInstance, and unique_ptr needs the full type
// to delete it.
Vst2Effect::~Vst2Effect() = default;

std::string Vst2Effect::location() const { return plugin_.path(); }
std::string Vst2Effect::name() { return plugin_.effectName(); }
std::string Vst2Effect::vendor() { return plugin_.vendorString(); }
int Vst2Effect::numInputs() { return plugin_.numInputs(); }
int Vst2Effect::numOutputs() { return plugin_.numOutputs(); }

// Single precision has two possible entries and either will do. Double precision has just one,
// with no fallback.
bool Vst2Effect::canProcess(SamplePrecision precision) {
  const AEffect& effect = plugin_.effect();
  if (precision == SamplePrecision::Double) {
    return (effect.flags & effFlagsCanDoubleReplacing) != 0 && effect.processDoubleReplacing != nullptr;
  }
  return canReplace(effect) || effect.process != nullptr;
}

double Vst2Effect::parameter(int index) { return plugin_.parameter(index); }
std::string Vst2Effect::parameterDisplay(int index) { return plugin_.parameterDisplay(index); }
void Vst2Effect::setParameter(int index, double value) { plugin_.setParameter(index, static_cast<float>(value)); }

// The rate and block size are set before the plug-in is resumed. The precision is not needed,
// since the arrays for both sample types are prepared.
void Vst2Effect::start(double sampleRate, int maxFrames, SamplePrecision) {
  plugin_.setSampleRate(static_cast<float>(sampleRate));
  plugin_.setBlockSize(maxFrames);
  // Room for one pointer per channel, made now so that processing allocates nothing.
  // A plug-in without inputs still gets one silent channel to ignore.
  const auto channels = static_cast<std::size_t>(inputSlots() + numOutputs());
  // Inputs and outputs share one array. No inputs and 2 outputs take 1 + 2 = 3 pointers.
  floatPointers_.assign(channels, nullptr);
  doublePointers_.assign(channels, nullptr);
  // One block of silence is enough as long as no call to `process` passes more than `maxFrames`.
  // The minimum of 1 keeps the buffer from being empty.
  silentFloats_.assign(static_cast<std::size_t>(std::max(maxFrames, 1)), 0.0f);
  silentDoubles_.assign(static_cast<std::size_t>(std::max(maxFrames, 1)), 0.0);
  plugin_.resume();
}

void Vst2Effect::stop() { plugin_.suspend(); }

void Vst2Effect::process(const float* const* inputs, float* const* outputs, int frames,
                         const ParameterChange* changes, std::size_t changeCount) {
  processInPieces(inputs, outputs, frames, changes, changeCount);
}

void Vst2Effect::process(const double* const* inputs, double* const* outputs, int frames,
                         const ParameterChange* changes, std::size_t changeCount) {
  processInPieces(inputs, outputs, frames, changes, changeCount);
}

// VST 2 takes parameters only between calls, so a change inside the block
// cuts it there; changes at frame 0 are set before the one call, as a
// host's automation at block starts is.
template <typename Sample>
void Vst2Effect::processInPieces(const Sample* const* inputs, Sample* const* outputs, int frames,
                                 const ParameterChange* changes, std::size_t changeCount) {
  std::vector<Sample*>* pointerArray = nullptr;
  Sample* silence = nullptr;
  if constexpr (std::is_same_v<Sample, float>) {
    pointerArray = &floatPointers_;
    silence = silentFloats_.data();
  } else {
    pointerArray = &doublePointers_;
    silence = silentDoubles_.data();
  }
  std::vector<Sample*>& pointers = *pointerArray;
  const int ins = inputSlots();
  const int outs = numOutputs();
  std::size_t next = 0;
  int begin = 0;
  // Changes must come sorted by frame. With 512 frames and changes at 0, 100, 100 and 300, the
  // plug-in is called for frames 0 to 100, 100 to 300 and 300 to 512, and both changes at 100 are
  // set before the second call.
  while (begin < frames) {
    while (next < changeCount && changes[next].frame <= begin) {
      setParameter(changes[next].index, changes[next].value);
      ++next;
    }
    // The loop above has used up the changes at or before `begin`, so `end` lies beyond it and
    // each pass moves forward.
    const int end = next < changeCount ? std::min(frames, changes[next].frame) : frames;
    for (int c = 0; c < ins; ++c) {
      // The silent buffer is not offset by `begin`, since any stretch of it is the same. The cast
      // is there because the VST 2 entries take pointers to non-const samples, even for inputs.
      pointers[static_cast<std::size_t>(c)] = numInputs() == 0 ? silence : const_cast<Sample*>(inputs[c]) + begin;
    }
    for (int c = 0; c < outs; ++c) pointers[static_cast<std::size_t>(ins + c)] = outputs[c] + begin;
    callPlugin(pointers.data(), pointers.data() + ins, end - begin);
    begin = end;
  }
}

void Vst2Effect::callPlugin(float** inputs, float** outputs, int frames) {
  AEffect& effect = plugin_.effect();
  if (canReplace(effect)) {
    effect.processReplacing(&effect, inputs, outputs, frames);
    return;
  }
  // The deprecated entry adds to its outputs.
  for (int c = 0; c < effect.numOutputs; ++c) std::fill(outputs[c], outputs[c] + frames, 0.0f);
  effect.process(&effect, inputs, outputs, frames);
}

// Calls the entry without testing it, so canProcess must have accepted double precision
// beforehand.
void Vst2Effect::callPlugin(double** inputs, double** outputs, int frames) {
  AEffect& effect = plugin_.effect();
  effect.processDoubleReplacing(&effect, inputs, outputs, frames);
}

// Returns false and leaves `bytes` as they were when the plug-in has no chunks.
bool Vst2Effect::saveState(std::vector<unsigned char>& bytes) {
  if (!plugin_.hasFlag(effFlagsProgramChunks)) return false;
  bytes = plugin_.chunk(ChunkScope::Program);
  return true;
}

void Vst2Effect::loadState(const std::vector<unsigned char>& bytes) {
  if (!plugin_.hasFlag(effFlagsProgramChunks)) {
    throw HostError("the plug-in keeps no state of its own, only parameter values");
  }
  // As with a preset's chunk: a plug-in that reads its own size finds zeros
  // past the end of shorter bytes, never foreign memory.
  const std::vector<unsigned char> before = plugin_.chunk(ChunkScope::Program);
  plugin_.setChunk(bytes, ChunkScope::Program, before.size());
  // Refusal is judged by comparing the state before, the bytes offered and the state after.
  if (chunkRefused(before, bytes, plugin_.chunk(ChunkScope::Program))) {
    throw HostError("the plug-in refused the " + std::to_string(bytes.size()) + " bytes and kept its state");
  }
}

// The wrapper lives for this one render and borrows the plug-in, which stays loaded afterwards.
// The cast selects the overload that takes any Effect.
std::int64_t renderOffline(PluginInstance& plugin, AudioSource& source, AudioSink& sink,
                           const RenderOptions& options) {
  Vst2Effect effect(plugin);
  return renderOffline(static_cast<Effect&>(effect), source, sink, options);
}

}  // namespace vst2host
