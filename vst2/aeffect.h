// The VST 2.4 binary interface as hosts and plug-ins share it: scalar types,
// the AEffect record, the function types, opcodes, flags, categories and text
// limits. Declarations only; hosts and plug-ins alike may include this.
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

// Every entry of the interface uses cdecl; only 32-bit Windows knows another
// convention, so that is the one place where it must be spelled out.
#if defined(_WIN32) && !defined(_WIN64)
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// The function types below take a pointer to this record, and the record in turn holds members of
// those types, so its name must be known before its body.
struct AEffect;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                    VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// The signature of the exported entry point.
using VstPluginMainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

// Packs four characters the way the interface does: the first one in the most
// significant byte.
constexpr VstInt32 fourCharCode(char a, char b, char c, char d) {
  // The step through unsigned char matters where plain char is signed: a character above 0x7F
  // would otherwise sign-extend and overwrite the bytes to its left. Shifting as uint32_t keeps a
  // set top bit from overflowing a signed int. 'V', 's', 't', 'P' are 0x56, 0x73, 0x74 and 0x50,
  // which pack to 0x56737450.
  return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

constexpr VstInt32 kEffectMagic = fourCharCode('V', 's', 't', 'P');
// Version 2.4 written as a plain decimal number; AudioEffectX gives it as the default answer to
// effGetVstVersion.
constexpr VstInt32 kVstVersion = 2400;

constexpr int kVstMaxParamStrLen = 8;
// Counts characters without the terminating zero: Keldarro declares its name buffer as this plus
// one, 25 bytes for 24 characters.
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

#pragma pack(push, 8)
// Both sides read this record by offset, so fields may not be added, reordered or resized, and it
// must stay free of virtual functions, whose table pointer would push `magic` away from offset 0.
// The pack of 8 shields the layout from a tighter packing set by whoever includes this header.
struct AEffect {
  VstInt32 magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating; deprecated, but hosts may still look at it
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  // AudioEffect keeps its own copy of this count and checks program numbers against that copy, so
  // changing the field alone does not change which numbers are accepted.
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  // A union of VstAEffectFlags bits, switched one at a time by AudioEffect::setFlag. Keldarro
  // turns on 1 << 4, 1 << 5 and 1 << 12, that is 16 + 32 + 4096 = 4144.
  VstInt32 flags;
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  // Latency in samples. AudioEffect::setInitialDelay writes just this field and does not notify
  // the host.
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  float ioRatio;
  // The way back from the plain record to the C++ object. It is stored from an AudioEffect pointer
  // and must be cast back to exactly that type, since a void pointer carries no base-class
  // adjustment.
  void* object;
  void* user;
  // Hosts use this number to find the plug-in again when they load a saved session, so it must
  // stay the same across releases.
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // Reserved bytes that bring the record to its fixed size; the AudioEffect constructor leaves
  // them zero.
  char future[56];
};
#pragma pack(pop)

// A host compiled elsewhere reads these bytes at these offsets; any drift
// here would be a silent crash there.
#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(AEffect) == 192, "AEffect is 192 bytes on 64-bit targets");
// `magic` takes 4 bytes and 4 bytes of padding follow, because an 8-byte pointer must start at a
// multiple of 8.
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
// Four pointers of 8 bytes follow offset 8: 8 + 32 = 40.
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
// `flags` ends at 60, and the pointer-sized field after it is aligned up to 64.
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
// 136 + 56 = 192, so there is no padding at the tail.
static_assert(offsetof(AEffect, future) == 136, "AEffect layout");
#elif INTPTR_MAX == INT32_MAX
static_assert(sizeof(AEffect) == 144, "AEffect is 144 bytes on 32-bit targets");
// With 4-byte pointers no field needs padding: the first pointer follows `magic` directly, and
// four of them end at 20.
static_assert(offsetof(AEffect, dispatcher) == 4, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 20, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 36, "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == 40, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 60, "AEffect layout");
static_assert(offsetof(AEffect, object) == 64, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 72, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 80, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 84, "AEffect layout");
static_assert(offsetof(AEffect, future) == 88, "AEffect layout");
#else
#error "only 32-bit and 64-bit targets are known"
#endif

// Single bits, so that they can be combined and cleared independently. The gaps belong to the
// interface and must not be closed up.
enum VstAEffectFlags : VstInt32 {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  // Tells the host to save and restore state through effGetChunk and effSetChunk instead of
  // parameter by parameter.
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  // The record's double-precision pointer is filled in for every AudioEffect, even one that
  // inherits the empty base method, so this bit and not a non-null pointer announces real support.
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Host to plug-in, through the dispatcher.
enum AEffectOpcodes : VstInt32 {
  // The numbers are part of the binary interface and are written out so that inserting or removing
  // a line cannot shift the rest.
  effOpen = 0,
  // The last call for a record: the record lives inside the object that is deleted here, so the
  // host's pointer is dead afterwards.
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effGetVu = 9,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  // A `value` of 0 suspends processing and any other value resumes it.
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditDraw = 16,
  effEditMouse = 17,
  effEditKey = 18,
  effEditIdle = 19,
  effEditTop = 20,
  effEditSleep = 21,
  effIdentify = 22,
  // `ptr` is the address of a pointer that receives the block, the result is its size in bytes,
  // and a nonzero `index` asks for one program instead of the whole bank.
  effGetChunk = 23,
  // Here `ptr` is the block itself and `value` its size in bytes; `index` means the same as for
  // effGetChunk.
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetNumProgramCategories = 28,
  effGetProgramNameIndexed = 29,
  effCopyProgram = 30,
  effConnectInput = 31,
  effConnectOutput = 32,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effGetCurrentPosition = 36,
  effGetDestinationBuffer = 37,
  effOfflineNotify = 38,
  effOfflinePrepare = 39,
  effOfflineRun = 40,
  effProcessVarIo = 41,
  effSetSpeakerArrangement = 42,
  effSetBlockSizeAndSampleRate = 43,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetErrorText = 46,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetIcon = 54,
  effSetViewPosition = 55,
  effGetParameterProperties = 56,
  effKeysRequired = 57,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effSetEditKnobMode = 61,
  effGetMidiProgramName = 62,
  effGetCurrentMidiProgram = 63,
  effGetMidiProgramCategory = 64,
  effHasMidiProgramsChanged = 65,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79,
};

// Plug-in to host, through the host callback.
enum AudioMasterOpcodes : VstInt32 {
  // Several numbers are skipped in this list, so a new entry needs its explicit value; counting on
  // from the line before could give the wrong opcode.
  audioMasterAutomate = 0,
  // Sent by pluginEntry with a null effect, before any instance exists.
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterWantMidi = 6,
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// Returned as a number in answer to effGetPlugCategory, so the values are fixed just like the
// opcodes.
enum VstPlugCategory : VstInt32 {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
  kPlugCategAnalysis = 3,
  kPlugCategMastering = 4,
  kPlugCategSpacializer = 5,
  kPlugCategRoomFx = 6,
  kPlugSurroundFx = 7,
  kPlugCategRestoration = 8,
  kPlugCategOfflineProcess = 9,
  kPlugCategShell = 10,
  kPlugCategGenerator = 11,
};
