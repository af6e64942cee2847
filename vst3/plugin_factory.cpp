/*
 * Describes the module to a VST 3 host and builds the plug-in objects it asks for. A host gets the
 * factory from moduleFactory, reads the class infos, then passes the class ID to createInstance,
 * which makes a KeldarroVst3 and hands back the requested interface. The factory's only changing
 * state is an atomic reference count, which does not decide its lifetime.
 */
#include "plugin_factory.h"

#include <cstring>

#include "class_identity.h"
#include "keldarro_vst3.h"
#include "product.h"
#include "utf16_text.h"

namespace keldarro {

using namespace vst3;

namespace {

template <std::size_t N>
void copyText(char (&out)[N], const char* text) {
  // strncpy adds no terminator when the text fills the space, so the last element is set by hand:
  // a 32-element field keeps at most 31 characters.
  std::strncpy(out, text, N - 1);
  out[N - 1] = '\0';
}

// Shared by the three class infos, so each reports the same ID that createInstance matches
// against.
void fillCommon(unsigned char* cid, int32& cardinality, char (&category)[32]) {
  std::memcpy(cid, kClassId.bytes, sizeof kClassId.bytes);
  cardinality = kManyInstances;
  copyText(category, kAudioModuleClass);
}

}  // namespace

tresult KAPI PluginFactory::queryInterface(TUIDPointer iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (kIidFUnknown.matches(iid) || kIidIPluginFactory.matches(iid) || kIidIPluginFactory2.matches(iid) ||
      kIidIPluginFactory3.matches(iid)) {
    *obj = static_cast<IPluginFactory3*>(this);
    addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 KAPI PluginFactory::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

// Never below zero, even for a host that releases once too often.
uint32 KAPI PluginFactory::release() {
  uint32 count = references_.load(std::memory_order_relaxed);
  // A failed exchange reloads count and the loop tries again. From 1 it stores 0 and returns 0;
  // from 0 it stores nothing, where a plain subtraction would wrap to 4294967295.
  while (count > 0 && !references_.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
  }
  return count > 0 ? count - 1 : 0;
}

tresult KAPI PluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  *info = PFactoryInfo{};
  copyText(info->vendor, kVendorName);
  copyText(info->url, kVst3VendorUrl);
  copyText(info->email, kVst3VendorEmail);
  info->flags = kFactoryFlagUnicode;
  return kResultOk;
}

int32 KAPI PluginFactory::countClasses() { return 1; }

tresult KAPI PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  if (info == nullptr || index != 0) return kInvalidArgument;
  *info = PClassInfo{};
  fillCommon(info->cid, info->cardinality, info->category);
  copyText(info->name, kEffectName);
  return kResultOk;
}

tresult KAPI PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (info == nullptr || index != 0) return kInvalidArgument;
  *info = PClassInfo2{};
  fillCommon(info->cid, info->cardinality, info->category);
  copyText(info->name, kEffectName);
  info->classFlags = 0;
  copyText(info->subCategories, kVst3SubCategories);
  copyText(info->vendor, kVendorName);
  copyText(info->version, kVersionText);
  copyText(info->sdkVersion, kVst3SdkVersion);
  return kResultOk;
}

tresult KAPI PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (info == nullptr || index != 0) return kInvalidArgument;
  *info = PClassInfoW{};
  fillCommon(info->cid, info->cardinality, info->category);
  copyToUtf16(kEffectName, info->name, 64);
  info->classFlags = 0;
  copyText(info->subCategories, kVst3SubCategories);
  copyToUtf16(kVendorName, info->vendor, 64);
  copyToUtf16(kVersionText, info->version, 64);
  copyToUtf16(kVst3SdkVersion, info->sdkVersion, 64);
  return kResultOk;
}

// The new object's creation reference goes once the interface asked for
// holds its own, so an interface it does not have leaves nothing behind.
tresult KAPI PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (!kClassId.matches(cid)) return kNoInterface;
  KeldarroVst3* instance = nullptr;
  // No exception may cross into the host, so whatever construction throws becomes a result code.
  try {
    instance = new KeldarroVst3();
  } catch (...) {
    return kOutOfMemory;
  }
  // On success the count goes from 1 to 2 and release brings it to 1, the host's own. For an
  // unknown interface it stays 1, so release deletes the object and obj remains null.
  const tresult result = instance->queryInterface(iid, obj);
  instance->release();
  return result;
}

tresult KAPI PluginFactory::setHostContext(FUnknown* /*context*/) { return kResultOk; }

PluginFactory* moduleFactory() {
  // Built on the first call and shared by later ones; the host's release gives back the reference
  // added here.
  static PluginFactory factory;
  factory.addRef();
  return &factory;
}

}  // namespace keldarro
