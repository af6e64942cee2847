/*
 * Builds the pointer arguments for one dispatcher call and judges afterwards what the call did to
 * them. Two switch tables say how each pointer may be used and how large its block is; the
 * constructor makes the blocks from them and from the script, and keeps a copy of each. The call
 * belongs between construction and check(), with the object alive throughout, since the plug-in
 * works directly on its vectors and check() compares these with the copies.
 */
#include "opcode_arguments.h"

#include <algorithm>

#include "script_format.h"

namespace keldarro::reliability {
namespace {

// Structure sizes of the interface on the widest target; larger than needed
// on 32-bit, never smaller.
constexpr std::size_t kPinProperties = 128;
constexpr std::size_t kParameterProperties = 152;
constexpr std::size_t kMidiProgramName = 80;
constexpr std::size_t kMidiProgramCategory = 76;
constexpr std::size_t kMidiKeyName = 80;
constexpr std::size_t kSpeakerArrangement = 904;
constexpr std::size_t kEvents = 32;
constexpr std::size_t kPatchChunkInfo = 64;
constexpr std::size_t kRect = 8;
constexpr std::size_t kErrorText = 256;
// Offline structures and variable-I/O records hold pointers; a zeroed block
// this large covers each of them.
constexpr std::size_t kLargeRecord = 1024;
// Even an opcode with no pointer argument gets a real block, so that a stray write lands in bytes
// check() compares.
constexpr std::size_t kUntouchable = 64;

// Not zero, so a text buffer starts without a terminator and one found after the call was put
// there by the plug-in.
constexpr char kFill = 'X';

// The first byte picks the form; a tag without a case gives the empty text. Raw bytes may include
// zeros, so such a text can end before the terminator added last.
std::vector<char> scriptText(ByteReader& in) {
  std::string text;
  switch (in.u8() % kTextTagCount) {
    case kTextListed: text = kListedTexts[in.u8() % countOf(kListedTexts)]; break;
    case kTextRaw: {
      const std::size_t length = in.u8();
      for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(in.u8()));
      break;
    }
    case kTextLong: {
      const std::size_t length = in.u16() % 4096;
      // Setting the lowest bit keeps the repeated character from being zero (0x00 becomes 0x01),
      // so the text really runs to its full length of up to 4095.
      text.assign(length, static_cast<char>(in.u8() | 1));
      break;
    }
    default: break;
  }
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\0');
  return bytes;
}

}  // namespace

// For a text to be written, the size leaves out the terminator, which prefilled() adds: kErrorText
// - 1 is 255 and gives a buffer of 256 bytes. An opcode not listed must leave its block alone.
OpcodeArguments::Layout OpcodeArguments::layoutOf(VstInt32 opcode) {
  switch (opcode) {
    case effGetProgramName:
    case effGetProgramNameIndexed: return {Use::kWritesText, kVstMaxProgNameLen};
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName: return {Use::kWritesText, kVstMaxParamStrLen};
    case effGetEffectName: return {Use::kWritesText, kVstMaxEffectNameLen};
    case effGetVendorString: return {Use::kWritesText, kVstMaxVendorStrLen};
    case effGetProductString:
    case effShellGetNextPlugin: return {Use::kWritesText, kVstMaxProductStrLen};
    case effGetErrorText: return {Use::kWritesText, kErrorText - 1};
    case effSetProgramName:
    case effString2Parameter:
    case effCanDo: return {Use::kReadsText, 0};
    case effEditGetRect:
    case effGetSpeakerArrangement: return {Use::kPointerSlot, sizeof(void*)};
    case effEditDraw: return {Use::kReadsStruct, kRect};
    case effProcessEvents: return {Use::kReadsStruct, kEvents};
    case effGetInputProperties:
    case effGetOutputProperties: return {Use::kWritesStruct, kPinProperties};
    case effGetParameterProperties: return {Use::kWritesStruct, kParameterProperties};
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram: return {Use::kWritesStruct, kMidiProgramName};
    case effGetMidiProgramCategory: return {Use::kWritesStruct, kMidiProgramCategory};
    case effGetMidiKeyName: return {Use::kWritesStruct, kMidiKeyName};
    case effSetSpeakerArrangement: return {Use::kReadsStruct, kSpeakerArrangement};
    case effBeginLoadBank:
    case effBeginLoadProgram: return {Use::kReadsStruct, kPatchChunkInfo};
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun: return {Use::kReadsStruct, kLargeRecord};
    case effProcessVarIo:
    case effVendorSpecific: return {Use::kWritesStruct, kLargeRecord};
    default: return {Use::kNone, kUntouchable};
  }
}

OpcodeArguments::Layout OpcodeArguments::valueLayoutOf(VstInt32 opcode) {
  switch (opcode) {
    case effSetSpeakerArrangement: return {Use::kReadsStruct, kSpeakerArrangement};
    case effGetSpeakerArrangement: return {Use::kPointerSlot, sizeof(void*)};
    default: return {Use::kNone, 0};
  }
}

std::vector<char> OpcodeArguments::prefilled(const Layout& layout) {
  switch (layout.use) {
    case Use::kWritesText: return std::vector<char>(layout.size + 1, kFill);
    // Zeroed so that pointers and counts read from it are null and 0, not fill bytes.
    case Use::kReadsStruct: return std::vector<char>(layout.size, '\0');
    default: return std::vector<char>(layout.size, kFill);
  }
}

// One script byte always goes to the null choice; more are read only for a text behind a non-null
// pointer. Another order would turn the same script into different calls.
OpcodeArguments::OpcodeArguments(VstInt32 opcode, ByteReader& in)
    : opcode_(opcode), layout_(layoutOf(opcode)), valueLayout_(valueLayoutOf(opcode)), nullPtr_(in.u8() & 1) {
  if (nullPtr_) return;
  buffer_ = layout_.use == Use::kReadsText ? scriptText(in) : prefilled(layout_);
  original_ = buffer_;
  if (valueLayout_.use != Use::kNone) {
    valueBuffer_ = prefilled(valueLayout_);
    valueOriginal_ = valueBuffer_;
  }
}

void* OpcodeArguments::ptr() { return nullPtr_ ? nullptr : buffer_.data(); }

// An opcode that takes a pointer here never gets the script's number, which it could dereference
// as an arbitrary address. The null choice covers both arguments.
VstIntPtr OpcodeArguments::value(VstIntPtr fromScript) {
  if (valueLayout_.use == Use::kNone) return fromScript;
  return nullPtr_ ? 0 : reinterpret_cast<VstIntPtr>(valueBuffer_.data());
}

std::string OpcodeArguments::checkBuffer(const Layout& layout, const std::vector<char>& before,
                                         const std::vector<char>& after, const char* which) {
  switch (layout.use) {
    case Use::kNone:
    case Use::kReadsText:
    case Use::kReadsStruct:
      return before == after ? "" : std::string("wrote through the ") + which + " it may only read";
    case Use::kWritesText: {
      // An untouched buffer passes although it is all fill: the plug-in may decline to answer.
      // Once it has written anything, a terminator must lie within the buffer.
      const bool touched = before != after;
      const bool terminated = std::find(after.begin(), after.end(), '\0') != after.end();
      return !touched || terminated ? "" : std::string("left an unterminated text in the ") + which;
    }
    default: return "";
  }
}

std::string OpcodeArguments::check() const {
  if (nullPtr_) return "";
  std::string problem = checkBuffer(layout_, original_, buffer_, "pointer argument");
  if (problem.empty() && valueLayout_.use != Use::kNone)
    problem = checkBuffer(valueLayout_, valueOriginal_, valueBuffer_, "value argument");
  return problem.empty() ? "" : "opcode " + std::to_string(opcode_) + " " + problem;
}

}  // namespace keldarro::reliability
