// The structs that cross the VST 3 binary interface. All have their natural
// layout on our three targets (nothing in them is aligned to more than 8,
// which is what the interface's packing allows there), so no packing pragma
// is used; the sizes and offsets are checked below per target.
#pragma once

#include <cstddef>

#include "vst3_types.h"

namespace vst3 {

// Declared here because ProcessData needs only pointers to it. The full class is in
// vst3_interfaces.h, which includes this header, so including that one here would be circular.
class IParameterChanges;
class IEventList;

using String128 = char16[128];

// The three texts fill 64 + 256 + 128 = 448 bytes, a multiple of 4, so `flags` follows without
// padding.
struct PFactoryInfo {
  char vendor[64];
  char url[256];
  char email[128];
  int32 flags;
};

struct PClassInfo {
  unsigned char cid[16];
  int32 cardinality;
  char category[32];
  char name[64];
};

// Starts with the fields of PClassInfo at the same offsets, and its own begin at 116, where that
// struct ends.
struct PClassInfo2 {
  unsigned char cid[16];
  int32 cardinality;
  char category[32];
  char name[64];
  uint32 classFlags;
  char subCategories[128];
  char vendor[64];
  char version[64];
  char sdkVersion[64];
};

// Only some texts are wide: `category` and `subCategories` stay 8-bit. The wide name takes 128
// bytes from offset 52, which moves `classFlags` to 180.
struct PClassInfoW {
  unsigned char cid[16];
  int32 cardinality;
  char category[32];
  char16 name[64];
  uint32 classFlags;
  char subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};

struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// Three int32 fields end at 12, and 4 bytes of padding bring the double to 16.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32 numChannels;
  // One bit per channel, the lowest for channel 0; a set bit marks that channel as silent.
  uint64 silenceFlags;
  // ProcessData::symbolicSampleSize tells which member to read: kSample32 the first, kSample64 the
  // second.
  union {
    float** channelBuffers32;
    double** channelBuffers64;
  };
};

struct ProcessContext {
  // Its bits tell which of the optional fields below hold valid values, so test them before
  // reading those.
  uint32 state;
  double sampleRate;
  int64 projectTimeSamples;
  int64 systemTime;
  int64 continousTimeSamples;
  double projectTimeMusic;
  double barPositionMusic;
  double cycleStartMusic;
  double cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  uint32 chord;
  int32 smpteOffsetSubframes;
  uint32 frameRate[2];
  // Ends at 108; the struct's alignment of 8 rounds its size up to 112.
  int32 samplesToNextClock;
};

// Five int32 fields take 20 bytes. With 4-byte pointers the seven pointers follow at once and end
// at 48; with 8-byte pointers, 4 bytes of padding come first and they end at 80.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  // May be null when nothing changed; QueuePoints then follows no queues.
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  // Optional for the host, so check for null before reading it.
  ProcessContext* processContext;
};

struct ParameterInfo {
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  // The number of steps, one less than the number of values: 0 is continuous, 1 a switch, 3 a
  // choice of four.
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  int32 unitId;
  int32 flags;
};

// The layouts every target shares.
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);
// These numbers belong to the interface. When one fails after an edit, it is the struct that has
// to change back, since the other side reads fields at these offsets.
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
              offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);
// The id and three 256-byte texts end at 772; `stepCount` then fills up to 776, already a multiple
// of 8, so the double needs no padding.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
// Holds for both pointer widths: with 4-byte pointers the union ends at 20 and tail padding
// restores 24, which keeps the stride of a bus array the same.
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, sampleRate) == 8 &&
              offsetof(ProcessContext, timeSigNumerator) == 80 && offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);

// Where the pointer width shows.
#if defined(__x86_64__)
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
              offsetof(ProcessData, outputs) == 32 && offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, processContext) == 72);
#elif defined(_WIN32) && defined(__i386__)
// Here the pointers are 4 bytes apart, starting at 20.
static_assert(sizeof(ProcessData) == 48 && offsetof(ProcessData, inputs) == 20 &&
              offsetof(ProcessData, outputs) == 24 && offsetof(ProcessData, inputParameterChanges) == 28 &&
              offsetof(ProcessData, outputParameterChanges) == 32 && offsetof(ProcessData, inputEvents) == 36 &&
              offsetof(ProcessData, processContext) == 44);
#else
#error "the VST 3 layouts are checked for x86-64 and 32-bit Windows only"
#endif

}  // namespace vst3
