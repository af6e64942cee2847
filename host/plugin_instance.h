// One plug-in loaded from its binary and driven through its AEffect record,
// the way a host drives it: the entry point called with our host callback,
// the record checked before anything trusts it, effOpen at the start,
// effClose at the end, and typed calls for everything in between.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aeffect.h"
#include "dynamic_library.h"
#include "host_callback.h"

namespace vst2host {

// Which state effGetChunk and effSetChunk speak about.
enum class ChunkScope : VstInt32 { Bank = 0, Program = 1 };

class PluginInstance {
 public:
  // Throws HostError when the file is missing, is no loadable library, has
  // no entry point, or hands back no record or a record that is not one.
  // `versionAnswer` is what the host tells the entry point it is.
  explicit PluginInstance(const std::string& path, VstIntPtr versionAnswer = kVstVersion);
  ~PluginInstance();

  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  const std::string& path() const { return library_.path(); }
  AEffect& effect() const { return *effect_; }
  HostCallback& host() { return host_; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  // What the record says.
  VstInt32 uniqueId() const { return effect_->uniqueID; }
  VstInt32 version() const { return effect_->version; }
  int numParams() const { return effect_->numParams; }
  int numPrograms() const { return effect_->numPrograms; }
  int numInputs() const { return effect_->numInputs; }
  int numOutputs() const { return effect_->numOutputs; }
  VstInt32 flags() const { return effect_->flags; }
  bool hasFlag(VstInt32 flag) const { return (effect_->flags & flag) != 0; }

  // What the dispatcher answers.
  std::string effectName();
  std::string vendorString();
  std::string productString();
  VstInt32 vendorVersion();
  VstInt32 vstVersion();
  VstInt32 category();

  std::string parameterName(int index);
  std::string parameterLabel(int index);
  std::string parameterDisplay(int index);
  float parameter(int index);
  void setParameter(int index, float value);
  // The index of the parameter of that name: an exact match first, then one
  // that differs only in letter case or surrounding blanks.
  std::optional<int> findParameter(const std::string& name);

  int currentProgram();
  void setProgram(int index);
  std::string programName();
  void setProgramName(const std::string& name);

  // A copy of the state block the plug-in hands out; empty when it has none.
  std::vector<unsigned char> chunk(ChunkScope scope);
  // Hands `bytes` to the plug-in as a block of exactly that size. The copy
  // the plug-in sees is zero-padded to `readableBytes` when that is larger,
  // so a plug-in that reads more than it was given reads zeros, not
  // whatever follows in memory.
  void setChunk(const std::vector<unsigned char>& bytes, ChunkScope scope, std::size_t readableBytes = 0);

  // The host's sample rate and maximum block size, told to both sides.
  void setSampleRate(float rate);
  void setBlockSize(int frames);
  // effMainsChanged on (with effStartProcess) and off (with effStopProcess).
  void resume();
  void suspend();
  bool resumed() const { return resumed_; }

 private:
  std::string askText(VstInt32 opcode, VstInt32 index = 0);

  DynamicLibrary library_;
  HostCallback host_;
  AEffect* effect_ = nullptr;
  bool resumed_ = false;
};

}  // namespace vst2host
