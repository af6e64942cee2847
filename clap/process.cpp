// One host block: the parameter events applied at their frames, the audio in
// pieces between them, each piece one call of the core.
#include <cmath>
#include <limits>

#include "keldarro_clap.h"

namespace keldarro::clap {
namespace {

// The stereo pair of one side, when the host gave one of this width.
template <typename Sample>
Sample* const* channelsOf(const clap_audio_buffer_t& buffer);

template <>
float* const* channelsOf<float>(const clap_audio_buffer_t& buffer) {
  return buffer.data32;
}

template <>
double* const* channelsOf<double>(const clap_audio_buffer_t& buffer) {
  return buffer.data64;
}

template <typename Sample>
bool hasStereo(const clap_audio_buffer_t& buffer) {
  Sample* const* channels = channelsOf<Sample>(buffer);
  return buffer.channel_count >= 2 && channels != nullptr && channels[0] != nullptr && channels[1] != nullptr;
}

uint32_t eventCount(const clap_input_events_t* events) {
  return events != nullptr && events->size != nullptr && events->get != nullptr ? events->size(events) : 0;
}

// The parameter change an event makes, if it makes one Keldarro can use: a
// core parameter value event whose id is a parameter's index and whose value
// is a number. The core keeps 32-bit values, like the VST 2 build.
bool parameterChange(const clap_event_header_t* event, int32_t& index, float& value) {
  if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE ||
      event->size < sizeof(clap_event_param_value_t))
    return false;
  const auto* change = reinterpret_cast<const clap_event_param_value_t*>(event);
  if (change->param_id >= static_cast<clap_id>(kNumParameters) || std::isnan(change->value)) return false;
  index = static_cast<int32_t>(change->param_id);
  value = static_cast<float>(change->value);
  return true;
}

}  // namespace

// A change stamped at frame t applies from frame t on: the frames before it
// are processed first with the values before it. Changes with the same time
// apply together, and a piece of no frames is no call. A change stamped at or
// beyond the block's end applies after its last frame, and one stamped before
// a change already applied (hosts send them in time order) applies at once.
// Events that change nothing do not cut the block.
template <typename Sample>
void KeldarroClap::processInPieces(const Sample* const* inputs, Sample* const* outputs, uint32_t frames,
                                   const clap_input_events_t* events) {
  uint32_t done = 0;
  auto processUpTo = [&](uint32_t end) {
    if (end <= done) return;
    const Sample* pieceIn[2] = {inputs[0] + done, inputs[1] + done};
    Sample* pieceOut[2] = {outputs[0] + done, outputs[1] + done};
    core_.process(pieceIn, pieceOut, static_cast<int32_t>(end - done));
    done = end;
  };
  const uint32_t count = eventCount(events);
  for (uint32_t i = 0; i < count; ++i) {
    const clap_event_header_t* event = events->get(events, i);
    int32_t index = 0;
    float value = 0.0f;
    if (!parameterChange(event, index, value)) continue;
    processUpTo(event->time < frames ? event->time : frames);
    core_.setParameter(index, value);
  }
  processUpTo(frames);
}

// Both sides must carry the same width (the ports say so); 64-bit buffers
// take the 64-bit path. Without a usable stereo pair on each side, or with
// more frames than the core takes in one call, the block's parameter changes
// still apply and the audio is left alone.
clap_process_status KeldarroClap::process(const clap_process_t* process) {
  if (process == nullptr) return CLAP_PROCESS_ERROR;
  const bool havePorts = process->audio_inputs != nullptr && process->audio_outputs != nullptr &&
                         process->audio_inputs_count >= 1 && process->audio_outputs_count >= 1;
  const uint32_t frames = process->frames_count;
  if (havePorts && frames <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    const clap_audio_buffer_t& in = process->audio_inputs[0];
    clap_audio_buffer_t& out = process->audio_outputs[0];
    if (hasStereo<double>(in) && hasStereo<double>(out)) {
      processInPieces<double>(in.data64, out.data64, frames, process->in_events);
      out.constant_mask = 0;
      return CLAP_PROCESS_CONTINUE;
    }
    if (hasStereo<float>(in) && hasStereo<float>(out)) {
      processInPieces<float>(in.data32, out.data32, frames, process->in_events);
      out.constant_mask = 0;
      return CLAP_PROCESS_CONTINUE;
    }
  }
  flush(process->in_events);
  return CLAP_PROCESS_ERROR;
}

// Outside processing, times mean nothing: every change applies at once.
void KeldarroClap::flush(const clap_input_events_t* in) {
  const uint32_t count = eventCount(in);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t index = 0;
    float value = 0.0f;
    if (parameterChange(in->get(in, i), index, value)) core_.setParameter(index, value);
  }
}

}  // namespace keldarro::clap
