/*
 * Makes a plug-in entry point whose instances misbehave in one chosen way. faultyPlugin stores the
 * choice in a file-wide variable, faultyEntry reads it when the host creates an instance, and the
 * instance keeps its own copy. The overrides still call Keldarro and spoil an argument, a result
 * or a buffer around that call; only the unterminated name skips it.
 */
#include "faulty_keldarro.h"

#include <cstring>
#include <limits>

#include "bounded_copy.h"
#include "create_effect.h"

namespace keldarro::reliability {
namespace {

// Read at creation, not when faultyPlugin returns: asking for a second fault before the first
// plug-in is created changes what the first one does.
Fault selected = Fault::kNaNOutput;

class FaultyKeldarro : public Keldarro {
 public:
  FaultyKeldarro(audioMasterCallback host, Fault fault) : Keldarro(host), fault_(fault) {}

  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
    Keldarro::processReplacing(inputs, outputs, frames);
    if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
    if (fault_ == Fault::kNaNOutput) outputs[0][0] = std::numeric_limits<float>::quiet_NaN();
    if (fault_ == Fault::kWritesPastFrames) outputs[1][frames] = 0.0f;
    // In place the first input sample is also an output, so a write there would show nothing.
    if (fault_ == Fault::kWritesInput && inputs[0] != outputs[0]) inputs[0][0] = 0.0f;
    if (fault_ == Fault::kChangesRecord) setNumInputs(1);
  }

  void setParameter(VstInt32 index, float value) override {
    Keldarro::setParameter(index, fault_ == Fault::kDropsHighValues && value > 0.9f ? 0.0f : value);
    if (fault_ == Fault::kReusesChunkBlock && lastBlock_ != nullptr) lastBlock_[0] ^= 1;
  }

  VstInt32 getChunk(void** data, bool isPreset) override {
    const VstInt32 size = Keldarro::getChunk(data, isPreset);
    if (data != nullptr) lastBlock_ = static_cast<unsigned char*>(*data);
    // A size of 24 becomes 23, while 0 stays 0 instead of turning into -1.
    return fault_ == Fault::kShortChunk && size > 0 ? size - 1 : size;
  }

  void getParameterName(VstInt32 index, char* text) override {
    if (fault_ == Fault::kUnterminatedName && text != nullptr) {
      std::memset(text, 'A', kVstMaxParamStrLen + 1);
      return;
    }
    Keldarro::getParameterName(index, text);
  }

 private:
  Fault fault_;
  unsigned char* lastBlock_ = nullptr;
};

AEffect* VSTCALLBACK faultyEntry(audioMasterCallback host) {
  return (new FaultyKeldarro(host, selected))->getAeffect();
}

const EngineState* engineStateOf(AEffect* effect) {
  return &static_cast<Keldarro*>(static_cast<AudioEffect*>(effect->object))->engineState();
}

}  // namespace

PluginUnderTest faultyPlugin(Fault fault) {
  selected = fault;
  return {faultyEntry, engineStateOf};
}

}  // namespace keldarro::reliability
