// The six parameters as the host lists, shows, sets and reads them.
#include "bounded_copy.h"
#include "keldarro.h"

namespace keldarro {

void Keldarro::setParameter(VstInt32 index, float value) { core.setParameter(index, value); }

float Keldarro::getParameter(VstInt32 index) { return core.parameter(index); }

void Keldarro::getParameterName(VstInt32 index, char* text) {
  if (isParameterIndex(index)) boundedCopy(text, kParameterTable[index].name, kVstMaxParamStrLen);
}

void Keldarro::getParameterLabel(VstInt32 index, char* label) {
  if (isParameterIndex(index)) boundedCopy(label, kParameterTable[index].label, kVstMaxParamStrLen);
}

void Keldarro::getParameterDisplay(VstInt32 index, char* text) { core.parameterText(index, text); }

}  // namespace keldarro
