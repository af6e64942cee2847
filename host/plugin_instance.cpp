/*
 * Loads a VST 2 binary, obtains its effect record and turns typed calls into dispatcher opcodes or
 * calls through the record's function pointers. The constructor checks the file, loads the
 * library, calls the entry point, checks the record and only then sends effOpen; the destructor
 * undoes this. host_ answers the plug-in's callbacks, so rate and block size are stored there as
 * well as sent to the plug-in. resumed_ keeps the on and off calls paired.
 */
#include "plugin_instance.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "file_kind.h"
#include "host_error.h"
#include "plugin_file.h"

namespace vst2host {
namespace {

// Plug-ins overrun the interface's text limits often enough that every text
// buffer handed out is far larger than any limit.
constexpr std::size_t kTextBufferSize = 1024;

// A state block larger than this is taken for a broken plug-in, not copied.
constexpr VstIntPtr kMaxChunkBytes = VstIntPtr{1} << 28;

// Counts beyond these are not a plug-in's but a garbled record's.
constexpr VstInt32 kMaxChannels = 1024;
// Bounds the program count too.
constexpr VstInt32 kMaxParameters = 1 << 20;

std::string hex32(VstInt32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Gives findParameter its loose form of a name: " Cut Off " becomes "cut off", with inner blanks
// kept, and a text of blanks alone becomes empty. The casts to unsigned char matter because the
// cctype functions are undefined for negative values.
std::string trimmedLower(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string result = text.substr(begin, end - begin);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

// A throw from here skips the destructor, though library_ and host_ are still destroyed. effect_
// stays null until the record has passed its checks.
PluginInstance::PluginInstance(const std::string& path, VstIntPtr versionAnswer)
    : library_(checkedPluginFile(path)) {
  // Set before the entry point runs, since the plug-in may ask for the host's version from inside
  // that call.
  host_.setVersionAnswer(versionAnswer);
  auto entry = reinterpret_cast<VstPluginMainProc>(library_.symbol("VSTPluginMain"));
  if (entry == nullptr) entry = reinterpret_cast<VstPluginMainProc>(library_.symbol("main"));
  if (entry == nullptr) {
    throw HostError(path + " is not a VST 2.4 plug-in: it exports neither VSTPluginMain nor main");
  }
  AEffect* effect = nullptr;
  {
    // There is no record to attach host_ to until the entry point returns, so this scope covers
    // just that call.
    HostCallback::EntryScope scope(host_);
    effect = entry(HostCallback::function());
  }
  if (effect == nullptr) {
    throw HostError(path + ": the plug-in's entry point returned no effect (the plug-in refused to start)");
  }
  // Nothing in a record with the wrong magic can be trusted, not even the
  // dispatcher that would close it, so such a record is left alone.
  if (effect->magic != kEffectMagic) {
    throw HostError(path + " is not a VST 2.4 plug-in: its record has magic " + hex32(effect->magic) +
                    " instead of 'VstP'");
  }
  if (effect->dispatcher == nullptr) throw HostError(path + ": the plug-in's record has no dispatcher");
  if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0 ||
      effect->numOutputs > kMaxChannels || effect->numParams < 0 || effect->numParams > kMaxParameters ||
      effect->numPrograms < 0 || effect->numPrograms > kMaxParameters) {
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    throw HostError(path + ": the plug-in's record has impossible counts (inputs " +
                    std::to_string(effect->numInputs) + ", outputs " + std::to_string(effect->numOutputs) +
                    ", parameters " + std::to_string(effect->numParams) + ", programs " +
                    std::to_string(effect->numPrograms) + ")");
  }
  effect_ = effect;
  // Attached before effOpen, because the plug-in may already call the host back while it opens.
  host_.attach(effect_);
  dispatch(effOpen);
}

// Processing stops before effClose, and host_ stays attached until effClose returns so that
// callbacks made while closing still find it. The members are destroyed after this body, with
// library_ last because it is declared first, so the plug-in's code is still loaded throughout.
PluginInstance::~PluginInstance() {
  if (effect_ == nullptr) return;
  if (resumed_) suspend();
  dispatch(effClose);
  host_.detach();
  effect_ = nullptr;
}

// Relies on the constructor having set effect_ and checked that the dispatcher is not null;
// neither is tested again here.
VstIntPtr PluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// The zeroed buffer makes an opcode that writes nothing read as an empty string. The forced last
// terminator keeps the result within 1023 characters even if the plug-in fills the whole buffer.
std::string PluginInstance::askText(VstInt32 opcode, VstInt32 index) {
  char text[kTextBufferSize] = {};
  dispatch(opcode, index, 0, text);
  text[kTextBufferSize - 1] = '\0';
  return text;
}

std::string PluginInstance::effectName() { return askText(effGetEffectName); }
std::string PluginInstance::vendorString() { return askText(effGetVendorString); }
std::string PluginInstance::productString() { return askText(effGetProductString); }
VstInt32 PluginInstance::vendorVersion() { return static_cast<VstInt32>(dispatch(effGetVendorVersion)); }
VstInt32 PluginInstance::vstVersion() { return static_cast<VstInt32>(dispatch(effGetVstVersion)); }
VstInt32 PluginInstance::category() { return static_cast<VstInt32>(dispatch(effGetPlugCategory)); }

std::string PluginInstance::parameterName(int index) { return askText(effGetParamName, index); }
std::string PluginInstance::parameterLabel(int index) { return askText(effGetParamLabel, index); }
std::string PluginInstance::parameterDisplay(int index) { return askText(effGetParamDisplay, index); }

// Without a getParameter function the value reads as 0, and setParameter likewise does nothing
// without its function. The index is passed on unchecked.
float PluginInstance::parameter(int index) {
  return effect_->getParameter != nullptr ? effect_->getParameter(effect_, index) : 0.0f;
}

void PluginInstance::setParameter(int index, float value) {
  if (effect_->setParameter != nullptr) effect_->setParameter(effect_, index, value);
}

// The first loose match is only remembered, since an exact one may follow: for "gain" among "Gain"
// and "gain" the answer is 1, not 0.
std::optional<int> PluginInstance::findParameter(const std::string& name) {
  std::optional<int> looseMatch;
  const std::string wanted = trimmedLower(name);
  for (int i = 0; i < numParams(); ++i) {
    const std::string candidate = parameterName(i);
    if (candidate == name) return i;
    if (!looseMatch && trimmedLower(candidate) == wanted) looseMatch = i;
  }
  return looseMatch;
}

int PluginInstance::currentProgram() { return static_cast<int>(dispatch(effGetProgram)); }

void PluginInstance::setProgram(int index) {
  dispatch(effBeginSetProgram);
  // The program number travels in the value argument, not in the index argument.
  dispatch(effSetProgram, 0, index);
  dispatch(effEndSetProgram);
}

std::string PluginInstance::programName() { return askText(effGetProgramName); }

// Longer names are cut to kVstMaxProgNameLen bytes; the extra zeroed byte terminates the text.
void PluginInstance::setProgramName(const std::string& name) {
  char text[kVstMaxProgNameLen + 1] = {};
  std::memcpy(text, name.data(), std::min(name.size(), static_cast<std::size_t>(kVstMaxProgNameLen)));
  dispatch(effSetProgramName, 0, 0, text);
}

// The plug-in points data at memory of its own, so the bytes are copied before another call can
// change or release them. A block of exactly kMaxChunkBytes still passes.
std::vector<unsigned char> PluginInstance::chunk(ChunkScope scope) {
  void* data = nullptr;
  const VstIntPtr size = dispatch(effGetChunk, static_cast<VstInt32>(scope), 0, &data);
  if (size <= 0 || data == nullptr) return {};
  if (size > kMaxChunkBytes) {
    throw HostError(path() + ": the plug-in reports a state block of " + std::to_string(size) + " bytes");
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}

void PluginInstance::setChunk(const std::vector<unsigned char>& bytes, ChunkScope scope, std::size_t readableBytes) {
  // With 10 bytes and readableBytes 16 the buffer holds 16 bytes while the plug-in is told 10. The
  // buffer is gone once this call returns.
  std::vector<unsigned char> copy(std::max(bytes.size(), readableBytes), 0);
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  dispatch(effSetChunk, static_cast<VstInt32>(scope), static_cast<VstIntPtr>(bytes.size()), copy.data());
}

void PluginInstance::setSampleRate(float rate) {
  // The host side is updated first, so a plug-in that asks for the rate while handling the opcode
  // gets the new one. setBlockSize keeps the same order.
  host_.setSampleRate(rate);
  dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void PluginInstance::setBlockSize(int frames) {
  host_.setBlockSize(frames);
  dispatch(effSetBlockSize, 0, frames);
}

// Repeated calls do nothing, so the plug-in sees each switch once. It is switched on before
// processing starts, and suspend goes the opposite way.
void PluginInstance::resume() {
  if (resumed_) return;
  dispatch(effMainsChanged, 0, 1);
  dispatch(effStartProcess);
  resumed_ = true;
}

void PluginInstance::suspend() {
  if (!resumed_) return;
  dispatch(effStopProcess);
  dispatch(effMainsChanged, 0, 0);
  resumed_ = false;
}

}  // namespace vst2host
