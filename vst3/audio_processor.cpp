// Audio: the processing set-up and the blocks, cut at the parameter points.
#include <algorithm>
#include <cmath>

#include "keldarro_vst3.h"

namespace keldarro {

using namespace vst3;

namespace {

bool isStereo(const SpeakerArrangement* arrangements, int32 count) {
  return count == 1 && arrangements != nullptr && arrangements[0] == kArrangementStereo;
}

}  // namespace

// Stereo in, stereo out, and nothing else.
tresult KAPI KeldarroVst3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                              SpeakerArrangement* outputs, int32 numOuts) {
  return isStereo(inputs, numIns) && isStereo(outputs, numOuts) ? kResultTrue : kResultFalse;
}

tresult KAPI KeldarroVst3::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement* arr) {
  if (arr == nullptr || (dir != kInput && dir != kOutput) || index != 0) return kInvalidArgument;
  *arr = kArrangementStereo;
  return kResultOk;
}

tresult KAPI KeldarroVst3::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 KAPI KeldarroVst3::getLatencySamples() { return 0; }

uint32 KAPI KeldarroVst3::getTailSamples() { return kNoTail; }

uint32 KAPI KeldarroVst3::getProcessContextRequirements() { return 0; }

// Only the sample rate matters to the engine; the block size and sample size
// are checked so that a nonsensical set-up is refused whole, but each call
// brings its own. Accepted in any state: hosts call it while active too.
tresult KAPI KeldarroVst3::setupProcessing(ProcessSetup* setup) {
  if (setup == nullptr || setup->maxSamplesPerBlock <= 0 ||
      (setup->symbolicSampleSize != kSample32 && setup->symbolicSampleSize != kSample64))
    return kInvalidArgument;
  return core_.setSampleRate(setup->sampleRate) ? kResultOk : kInvalidArgument;
}

tresult KAPI KeldarroVst3::setProcessing(TBool /*state*/) { return kResultOk; }

// A block with no frames carries parameter changes only: they are applied,
// and the engine does not run, so that the next block glides to them.
tresult KAPI KeldarroVst3::process(ProcessData* data) {
  if (data == nullptr || data->numSamples < 0 ||
      (data->symbolicSampleSize != kSample32 && data->symbolicSampleSize != kSample64))
    return kInvalidArgument;
  QueuePoints points(data->inputParameterChanges, kNumParameters, data->numSamples, *this);
  for (int32 frame = 0; frame < data->numSamples;) {
    const int32 next = points.applyThrough(frame);
    processPiece(*data, frame, next - frame);
    frame = next;
  }
  points.applyRest();
  if (data->outputs != nullptr)
    for (int32 bus = 0; bus < data->numOutputs; ++bus) data->outputs[bus].silenceFlags = 0;
  return kResultOk;
}

// Values arrive normalized; a NaN is refused and the rest held to 0..1.
void KeldarroVst3::applyPoint(int32 parameterIndex, ParamValue value) {
  if (std::isnan(value)) return;
  core_.setParameter(parameterIndex, static_cast<float>(std::clamp(value, 0.0, 1.0)));
}

void KeldarroVst3::processPiece(const ProcessData& data, int32 offset, int32 frames) {
  const AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
  const AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
  const int32 numIn = in != nullptr ? in->numChannels : 0;
  const int32 numOut = out != nullptr ? out->numChannels : 0;
  if (data.symbolicSampleSize == kSample64)
    processChannels<double>(in != nullptr ? in->channelBuffers64 : nullptr, numIn,
                            out != nullptr ? out->channelBuffers64 : nullptr, numOut, offset, frames);
  else
    processChannels<float>(in != nullptr ? in->channelBuffers32 : nullptr, numIn,
                           out != nullptr ? out->channelBuffers32 : nullptr, numOut, offset, frames);
}

namespace {

template <typename Sample>
Sample* channelAt(Sample* const* channels, int32 count, int32 channel, int32 offset) {
  if (channels == nullptr || channel >= count || channels[channel] == nullptr) return nullptr;
  return channels[channel] + offset;
}

}  // namespace

// With both channels both ways, the piece goes to the core as one call. A
// missing input channel reads as silence and a missing output channel is
// computed and dropped, so that the engine always runs through every frame;
// such pieces go in runs as long as the substitutes.
template <typename Sample>
void KeldarroVst3::processChannels(Sample* const* inputs, int32 numInputs, Sample* const* outputs,
                                   int32 numOutputs, int32 offset, int32 frames) {
  Sample* in[2] = {channelAt(inputs, numInputs, 0, offset), channelAt(inputs, numInputs, 1, offset)};
  Sample* out[2] = {channelAt(outputs, numOutputs, 0, offset), channelAt(outputs, numOutputs, 1, offset)};
  if (in[0] && in[1] && out[0] && out[1]) {
    core_.process(in, out, frames);
    return;
  }
  Sample* silence;
  Sample* discard[2];
  if constexpr (sizeof(Sample) == sizeof(float)) {
    silence = silence32_;
    discard[0] = discard32_[0];
    discard[1] = discard32_[1];
  } else {
    silence = silence64_;
    discard[0] = discard64_[0];
    discard[1] = discard64_[1];
  }
  for (int32 done = 0; done < frames;) {
    const int32 run = std::min(frames - done, kSubstituteFrames);
    const Sample* runIn[2];
    Sample* runOut[2];
    for (int c = 0; c < 2; ++c) {
      runIn[c] = in[c] != nullptr ? in[c] + done : silence;
      runOut[c] = out[c] != nullptr ? out[c] + done : discard[c];
    }
    core_.process(runIn, runOut, run);
    done += run;
  }
}

}  // namespace keldarro
