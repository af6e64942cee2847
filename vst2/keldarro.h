// Keldarro as a VST 2.4 host sees it: the object that turns the host's
// opcodes and audio calls into the format-free core's terms.
#pragma once

#include <functional>
#include <memory_resource>
#include <set>
#include <string>

#include "audio_effect_x.h"
#include "held_block.h"
#include "keldarro_core.h"

namespace keldarro {

class Keldarro : public AudioEffectX {
 public:
  // `chunkMemory` is where the state blocks handed to the host come from.
  explicit Keldarro(audioMasterCallback host,
                    std::pmr::memory_resource* chunkMemory = std::pmr::new_delete_resource());
  ~Keldarro() override;

  // Audio: the engine runs at the host's current sample rate, which follows
  // the core's rule for rates.
  void setSampleRate(float newSampleRate) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

  // Parameters.
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;

  // State.
  VstInt32 getChunk(void** data, bool isPreset = false) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) override;

  // Identity, capabilities and the one program's name.
  void setProgramName(const char* name) override;
  void getProgramName(char* name) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(const char* text) override;
  VstPlugCategory getPlugCategory() override;

  // The engine's running state, for inspection (tests, diagnostics).
  const EngineState& engineState() const { return core.engineState(); }

 private:
  char programName[kVstMaxProgNameLen + 1];
  // Transparent comparison: a host's text is looked up without copying it.
  std::set<std::string, std::less<>> capabilities;
  KeldarroCore core;
  HeldBlock handedOutChunk;
};

}  // namespace keldarro
