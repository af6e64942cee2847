// Names, numbers and capabilities the host asks for, and the program name.
#include <string_view>

#include "bounded_copy.h"
#include "identity.h"
#include "keldarro.h"

namespace keldarro {
namespace {

// Writes one fixed text for the host; false when there is nowhere to write.
bool answerText(char* destination, const char* text, int limit) {
  if (destination == nullptr) return false;
  boundedCopy(destination, text, static_cast<std::size_t>(limit));
  return true;
}

}  // namespace

bool Keldarro::getEffectName(char* name) { return answerText(name, kEffectName, kVstMaxEffectNameLen); }

bool Keldarro::getVendorString(char* text) { return answerText(text, kVendorName, kVstMaxVendorStrLen); }

bool Keldarro::getProductString(char* text) { return answerText(text, kProductName, kVstMaxProductStrLen); }

VstInt32 Keldarro::getVendorVersion() { return kVendorVersion; }

VstPlugCategory Keldarro::getPlugCategory() { return kCategory; }

// Exact match only: same bytes, same length, case counts.
VstInt32 Keldarro::canDo(const char* text) {
  if (text == nullptr) return -1;
  return capabilities.find(std::string_view(text)) != capabilities.end() ? 1 : -1;
}

void Keldarro::setProgramName(const char* name) { boundedCopy(programName, name, kVstMaxProgNameLen); }

void Keldarro::getProgramName(char* name) { boundedCopy(name, programName, kVstMaxProgNameLen); }

}  // namespace keldarro
