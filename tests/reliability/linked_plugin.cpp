/*
 * Pairs the linked-in plug-in's entry point with a way to read its engine state.
 */
#include "linked_plugin.h"

#include "create_effect.h"
#include "keldarro.h"

namespace keldarro::reliability {
namespace {

AEffect* VSTCALLBACK linkedEntry(audioMasterCallback host) { return pluginEntry(host); }

const EngineState* engineStateOf(AEffect* effect) {
  // `object` is untyped, so it goes back to AudioEffect first and only then down to Keldarro.
  auto* object = static_cast<AudioEffect*>(effect->object);
  return &static_cast<Keldarro*>(object)->engineState();
}

}  // namespace

PluginUnderTest linkedPlugin() { return {linkedEntry, engineStateOf}; }

}  // namespace keldarro::reliability
