// The base of every plug-in object: owns the AEffect record the host holds,
// keeps the host's sample rate, block size and program number, and routes the
// interface's original opcodes to virtual operations.
#pragma once

#include "aeffect.h"

class AudioEffect {
 public:
  // Fills the record with the base defaults: one input, two outputs, no
  // flags, version 1, ioRatio 1 and this object in `object`.
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Everything the host sends through the record's dispatcher ends up here.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}

  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgramName(const char* /*name*/) {}
  virtual void getProgramName(char* name);
  virtual void getParameterLabel(VstInt32 index, char* label);
  virtual void getParameterDisplay(VstInt32 index, char* text);
  virtual void getParameterName(VstInt32 index, char* text);
  virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
  virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }

  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
  virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/) {}

  // Keeps the previous rate when the new one is not finite or is below
  // kMinimumSampleRate: every rate-derived value would turn infinite or NaN.
  virtual void setSampleRate(float newSampleRate);
  virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }
  float getSampleRate() const { return sampleRate; }
  VstInt32 getBlockSize() const { return blockSize; }

  virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
  virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  virtual void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
  virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

  AEffect* getAeffect() { return &cEffect; }

  static constexpr float kDefaultSampleRate = 44100.0f;
  static constexpr VstInt32 kDefaultBlockSize = 1024;
  static constexpr float kMinimumSampleRate = 1000.0f;

 protected:
  // Calls the host back on behalf of this object; 0 when there is no host.
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  audioMasterCallback audioMaster;
  float sampleRate = kDefaultSampleRate;
  VstInt32 blockSize = kDefaultBlockSize;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  AEffect cEffect;

 private:
  void setFlag(VstInt32 flag, bool state);
  bool isProgramNumber(VstIntPtr value) const { return value >= 0 && value < numPrograms; }
};
