// The module's factory: one class, Keldarro, and the object that makes it.
#pragma once

#include <atomic>

#include "vst3_interfaces.h"

namespace keldarro {

// One static object for the module's life: its references are counted for
// the hosts' sake but never free it.
class PluginFactory final : public vst3::IPluginFactory3 {
 public:
  vst3::tresult KAPI queryInterface(vst3::TUIDPointer iid, void** obj) override;
  vst3::uint32 KAPI addRef() override;
  vst3::uint32 KAPI release() override;

  vst3::tresult KAPI getFactoryInfo(vst3::PFactoryInfo* info) override;
  vst3::int32 KAPI countClasses() override;
  vst3::tresult KAPI getClassInfo(vst3::int32 index, vst3::PClassInfo* info) override;
  vst3::tresult KAPI createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) override;
  vst3::tresult KAPI getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info) override;
  vst3::tresult KAPI getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info) override;
  vst3::tresult KAPI setHostContext(vst3::FUnknown* context) override;

  // The references hosts hold now (tests).
  vst3::uint32 references() const { return references_.load(); }

 private:
  std::atomic<vst3::uint32> references_{0};
};

// The module's factory, with one more reference for the caller.
PluginFactory* moduleFactory();

}  // namespace keldarro
