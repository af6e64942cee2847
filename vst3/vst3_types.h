// The scalar types, result codes, calling convention and identifiers of the
// VST 3 binary interface, as both our plug-in and our host speak it.
#pragma once

#include <cstdint>

// Every interface method, the plug-in's and the host's, is stdcall on 32-bit
// Windows: callers built with other compilers push the interface pointer on
// the stack and expect the callee to pop its arguments. The attribute means
// nothing on the 64-bit targets.
#if defined(_WIN32) && defined(__i386__)
#define KAPI __stdcall
#else
#define KAPI
#endif

namespace vst3 {

using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using TBool = uint8_t;
using tresult = int32_t;
using char16 = char16_t;
using ParamID = uint32_t;
using ParamValue = double;
using SampleRate = double;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using FIDString = const char*;
// A 16-byte identifier, always passed as a pointer to its first byte.
using TUIDPointer = const char*;

// Success is 0 everywhere ("ok" and "true" are one code); the error codes are
// the system's COM results on Windows and small numbers elsewhere.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// Media types, bus directions and types, bus flags.
constexpr MediaType kAudio = 0;
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr BusType kAux = 1;
constexpr uint32 kDefaultActive = 1u << 0;
constexpr uint32 kIsControlVoltage = 1u << 1;

// Speaker arrangements.
constexpr SpeakerArrangement kSpeakerL = 1u << 0;
constexpr SpeakerArrangement kSpeakerR = 1u << 1;
constexpr SpeakerArrangement kArrangementEmpty = 0;
constexpr SpeakerArrangement kArrangementStereo = kSpeakerL | kSpeakerR;
constexpr SpeakerArrangement kArrangementMono = 1u << 19;

// Sample sizes and processing modes.
constexpr int32 kSample32 = 0;
constexpr int32 kSample64 = 1;
constexpr int32 kRealtime = 0;
constexpr int32 kPrefetch = 1;
constexpr int32 kOffline = 2;

constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

// Parameter flags.
constexpr int32 kCanAutomate = 1 << 0;
constexpr int32 kIsReadOnly = 1 << 1;
constexpr int32 kIsHidden = 1 << 4;
constexpr int32 kIsBypass = 1 << 16;
constexpr int32 kRootUnitId = 0;
constexpr ParamID kNoParamId = 0xFFFFFFFFu;

// Factory constants.
constexpr int32 kManyInstances = 0x7FFFFFFF;
constexpr int32 kFactoryFlagUnicode = 1 << 4;
constexpr const char* kAudioModuleClass = "Audio Module Class";

// Stream seek modes.
constexpr int32 kIBSeekSet = 0;
constexpr int32 kIBSeekCur = 1;
constexpr int32 kIBSeekEnd = 2;

}  // namespace vst3
