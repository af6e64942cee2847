// The controller side: the parameters as a host lists, shows, converts and
// sets them, and the controller's (empty) state of its own.
#include <algorithm>
#include <cmath>

#include "keldarro_vst3.h"
#include "utf16_text.h"

namespace keldarro {

using namespace vst3;

namespace {

constexpr std::size_t kString128Units = 128;

bool isParameterId(ParamID id) { return id < static_cast<ParamID>(kNumParameters); }

// Normalized values are 0..1; a NaN reads as 0.
double clampNormalized(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

}  // namespace

// The same object holds the component's state, so the component's bytes
// bring the values the controller reports in line at once; reading them
// again keeps a host's persistence order harmless.
tresult KAPI KeldarroVst3::setComponentState(IBStream* state) { return loadState(state); }

// The controller has no state of its own: nothing to write, and anything a
// host hands back, empty or exhausted, is accepted unread.
tresult KAPI KeldarroVst3::setControllerState(IBStream* /*state*/) { return kResultOk; }

tresult KAPI KeldarroVst3::getControllerState(IBStream* /*state*/) { return kResultOk; }

int32 KAPI KeldarroVst3::getParameterCount() { return kNumParameters; }

tresult KAPI KeldarroVst3::getParameterInfo(int32 paramIndex, ParameterInfo* info) {
  if (info == nullptr || paramIndex < 0 || paramIndex >= kNumParameters) return kInvalidArgument;
  const ParameterEntry& row = kParameterTable[paramIndex];
  *info = ParameterInfo{};
  info->id = static_cast<ParamID>(paramIndex);
  copyToUtf16(row.name, info->title, kString128Units);
  copyToUtf16(row.name, info->shortTitle, kString128Units);
  copyToUtf16(row.label, info->units, kString128Units);
  info->stepCount = 0;
  info->defaultNormalizedValue = row.defaultValue;
  info->unitId = kRootUnitId;
  info->flags = kCanAutomate;
  return kResultOk;
}

// The text the other formats show for the value as the core stores it: the
// value passed through float.
tresult KAPI KeldarroVst3::getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string) {
  if (string == nullptr || !isParameterId(id)) return kInvalidArgument;
  char text[kParameterTextLength + 1] = {};
  KeldarroCore::valueText(static_cast<float>(valueNormalized), text);
  copyToUtf16(text, string, kString128Units);
  return kResultOk;
}

tresult KAPI KeldarroVst3::getParamValueByString(ParamID id, char16* string, ParamValue* valueNormalized) {
  if (string == nullptr || valueNormalized == nullptr || !isParameterId(id)) return kInvalidArgument;
  char text[kString128Units] = {};
  float value = 0.0f;
  if (!copyAsciiFromUtf16(string, kString128Units, text, sizeof text) ||
      !KeldarroCore::parseParameterText(text, value) || std::isnan(value))
    return kResultFalse;
  *valueNormalized = clampNormalized(value);
  return kResultOk;
}

// The parameters are 0..1 in the plain view as well.
ParamValue KAPI KeldarroVst3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  return isParameterId(id) ? clampNormalized(valueNormalized) : 0.0;
}

ParamValue KAPI KeldarroVst3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  return isParameterId(id) ? clampNormalized(plainValue) : 0.0;
}

ParamValue KAPI KeldarroVst3::getParamNormalized(ParamID id) {
  return isParameterId(id) ? static_cast<double>(core_.parameter(static_cast<int32>(id))) : 0.0;
}

tresult KAPI KeldarroVst3::setParamNormalized(ParamID id, ParamValue value) {
  if (!isParameterId(id) || std::isnan(value)) return kInvalidArgument;
  core_.setParameter(static_cast<int32>(id), static_cast<float>(std::clamp(value, 0.0, 1.0)));
  return kResultOk;
}

// Kept with a reference until replaced, cleared or the object ends; this
// object has no editor and never edits, so it never calls the handler.
tresult KAPI KeldarroVst3::setComponentHandler(IComponentHandler* handler) {
  if (handler != nullptr) handler->addRef();
  if (handler_ != nullptr) handler_->release();
  handler_ = handler;
  return kResultOk;
}

IPlugView* KAPI KeldarroVst3::createView(FIDString /*name*/) { return nullptr; }

}  // namespace keldarro
