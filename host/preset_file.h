// The program (.fxp) and bank (.fxb) files that hosts exchange, in their
// four forms, and their exact byte layout. Decoding checks every size
// against the bytes actually present, so nothing downstream ever sees a
// chunk or a parameter list that is shorter or longer than the file says.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "aeffect.h"

namespace vst2host {

enum class PresetForm {
  ProgramParameters,  // 'FxCk': one program as a list of parameter values
  ProgramChunk,       // 'FPCh': one program as the plug-in's own state block
  BankParameters,     // 'FxBk': every program, each as a parameter list
  BankChunk,          // 'FBCh': the whole bank as the plug-in's own state block
};

struct PresetFile {
  PresetForm form = PresetForm::ProgramParameters;
  VstInt32 formatVersion = 1;
  VstInt32 fxId = 0;       // the plug-in's uniqueID
  VstInt32 fxVersion = 0;  // the plug-in's version
  // numParams for the program forms, numPrograms for the bank forms.
  VstInt32 count = 0;
  std::string programName;                // program forms
  VstInt32 currentProgram = 0;            // bank forms, version 2
  std::vector<float> parameters;          // ProgramParameters
  std::vector<PresetFile> programs;       // BankParameters: ProgramParameters records
  std::vector<unsigned char> chunk;       // ProgramChunk, BankChunk

  bool isBank() const { return form == PresetForm::BankParameters || form == PresetForm::BankChunk; }
  bool isChunk() const { return form == PresetForm::ProgramChunk || form == PresetForm::BankChunk; }
};

// The bytes in the program name field, beyond which a name is cut.
constexpr std::size_t kPresetNameField = 28;
// No file larger than this is read: it would not be a preset.
constexpr std::size_t kMaxPresetFileBytes = std::size_t{1} << 28;

// The four-character code of each form ("FxCk", ...).
const char* formMagic(PresetForm form);
// "program, parameter list" and the like, for people.
const char* formDescription(PresetForm form);

std::vector<unsigned char> encodePreset(const PresetFile& preset);

// Throws HostError with a message naming the first field that is wrong.
PresetFile decodePreset(const std::vector<unsigned char>& bytes);

// Reads and decodes a file; errors name the file.
PresetFile readPresetFile(const std::string& path);

}  // namespace vst2host
