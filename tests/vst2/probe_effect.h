// A plug-in made of nothing but the base classes, and one that notes every
// operation the dispatcher reaches, so the tests see the bases' own answers.
#pragma once

#include <string>
#include <vector>

#include "audio_effect_x.h"
#include "recording_host.h"

namespace keldarro::testing {

class ProbeEffect : public AudioEffectX {
 public:
  explicit ProbeEffect(VstInt32 numPrograms = 0, VstInt32 numParams = 0)
      : AudioEffectX(RecordingHost::callback, numPrograms, numParams) {}
  void processReplacing(float**, float**, VstInt32) override {}
};

// Notes each operation reached, in order, with what it was given.
class TracingEffect : public ProbeEffect {
 public:
  std::vector<std::string> reached;
  VstInt32 canDoAnswer = 0;

  void suspend() override { reached.push_back("suspend"); }
  void resume() override {
    reached.push_back("resume");
    ProbeEffect::resume();
  }
  void setBlockSize(VstInt32 size) override { reached.push_back("setBlockSize " + std::to_string(size)); }
  void setSampleRate(float rate) override {
    reached.push_back("setSampleRate " + std::to_string(static_cast<int>(rate)));
  }
  void getParameterName(VstInt32 index, char*) override {
    reached.push_back("getParameterName " + std::to_string(index));
  }
  void getParameterDisplay(VstInt32 index, char*) override {
    reached.push_back("getParameterDisplay " + std::to_string(index));
  }
  void getParameterLabel(VstInt32 index, char*) override {
    reached.push_back("getParameterLabel " + std::to_string(index));
  }
  VstInt32 getChunk(void**, bool isPreset) override {
    reached.push_back(isPreset ? "getChunk program" : "getChunk bank");
    return 24;
  }
  VstInt32 setChunk(void*, VstInt32 byteSize, bool isPreset) override {
    reached.push_back(std::string(isPreset ? "setChunk program " : "setChunk bank ") +
                      std::to_string(byteSize));
    return 0;
  }
  VstInt32 canDo(const char* text) override {
    reached.push_back(std::string("canDo ") + text);
    return canDoAnswer;
  }
};

}  // namespace keldarro::testing
