// The CLAP fuzz session's checks catch the faults they are there for: the
// same scripts as the replay, run against a factory whose instances break one
// promise each, must report that promise broken.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "clap_fuzz_session.h"
#include "extensions.h"
#include "factory.h"
#include "script_files.h"

namespace keldarro::reliability {
namespace {

enum class Fault { kNaNOutput, kPastTheFrames, kMaskLeftSet, kTextPastCapacity, kFailedLoadChanges };

// The replacements are plain C function pointers with no argument to spare for the fault, so they
// read it here. The test sets it before each case's scripts.
Fault gFault = Fault::kNaNOutput;

// An instance record over the real one: the same object behind it, one
// function replaced.
struct FaultyInstance {
  // Must stay the first member: the host's pointer to the record is cast back to the whole
  // FaultyInstance.
  clap_plugin_t record;
  const clap_plugin_t* real;
};

const clap_plugin_t* realOf(const clap_plugin_t* p) { return reinterpret_cast<const FaultyInstance*>(p)->real; }

void CLAP_ABI faultyDestroy(const clap_plugin_t* p) {
  // Fetched before the delete, because the pointer to the real instance lies in the memory being
  // freed.
  const clap_plugin_t* real = realOf(p);
  delete reinterpret_cast<const FaultyInstance*>(p);
  real->destroy(real);
}

// The real instance processes the block first and the fault is put into its finished output, so
// that only one promise is broken.
clap_process_status CLAP_ABI faultyProcess(const clap_plugin_t* p, const clap_process_t* process) {
  const clap_process_status status = realOf(p)->process(realOf(p), process);
  // After a failed block there may be no output to spoil, and with zero frames there is no sample
  // 0.
  if (status != CLAP_PROCESS_CONTINUE || process->frames_count == 0) return status;
  clap_audio_buffer_t& out = process->audio_outputs[0];
  switch (gFault) {
    case Fault::kNaNOutput:
      // The 32-bit fault goes into the first channel and the 64-bit one into the second, so a
      // check that looked at one channel only would miss one of them.
      if (out.data32) out.data32[0][0] = std::numeric_limits<float>::quiet_NaN();
      if (out.data64) out.data64[1][0] = std::numeric_limits<double>::quiet_NaN();
      break;
    case Fault::kPastTheFrames:
      // Index frames_count is the first sample after the block; with 64 frames that is sample 64.
      // The host's buffer needs room for it.
      if (out.data32) out.data32[0][process->frames_count] = 0.0f;
      if (out.data64) out.data64[0][process->frames_count] = 0.0;
      break;
    case Fault::kMaskLeftSet: out.constant_mask = 1; break;
    default: break;
  }
  return status;
}

// The real function can be called with the faulty record, because the copied record still leads to
// the same object. It keeps to the capacity, so the extra terminator, one byte after the last
// allowed, is the only fault.
bool CLAP_ABI textPastCapacity(const clap_plugin_t* p, clap_id id, double value, char* buffer, uint32_t capacity) {
  const bool written = clap::kParams.value_to_text(p, id, value, buffer, capacity);
  if (written) buffer[capacity] = '\0';
  return written;
}

// A failed load that still changes a value on its way out.
bool CLAP_ABI loadChangingOnFailure(const clap_plugin_t* p, const clap_istream_t* stream) {
  if (clap::kState.load(p, stream)) return true;
  clap_event_param_value_t e{};
  e.header = {sizeof e, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  e.param_id = 2;
  e.value = 0.123;
  // A list of a single event, reached through ctx because these functions capture nothing. Sending
  // it through the real flush changes the value as a host's own event would.
  const clap_input_events_t one{&e, [](const clap_input_events_t*) -> uint32_t { return 1; },
                                [](const clap_input_events_t* l, uint32_t) {
                                  return static_cast<const clap_event_header_t*>(l->ctx);
                                }};
  clap::kParams.flush(p, &one, nullptr);
  return false;
}

// Filled by position, so the order must follow the CLAP struct: the replacement stands in the
// place of value_to_text.
const clap_plugin_params_t kFaultyParams = {clap::kParams.count,         clap::kParams.get_info,
                                            clap::kParams.get_value,     textPastCapacity,
                                            clap::kParams.text_to_value, clap::kParams.flush};
const clap_plugin_state_t kFaultyState = {clap::kState.save, loadChangingOnFailure};

// Hands out a faulty table only while its own fault is chosen. Every other request, a null id
// included, goes to the real instance.
const void* CLAP_ABI faultyExtension(const clap_plugin_t* p, const char* id) {
  if (id != nullptr && std::strcmp(id, CLAP_EXT_PARAMS) == 0 && gFault == Fault::kTextPastCapacity)
    return &kFaultyParams;
  if (id != nullptr && std::strcmp(id, CLAP_EXT_STATE) == 0 && gFault == Fault::kFailedLoadChanges)
    return &kFaultyState;
  return realOf(p)->get_extension(realOf(p), id);
}

const clap_plugin_t* CLAP_ABI faultyCreate(const clap_plugin_factory_t*, const clap_host_t* host, const char* id) {
  const clap_plugin_t* real = clap::kFactory.create_plugin(&clap::kFactory, host, id);
  if (real == nullptr) return nullptr;
  // The copy keeps the real record's data pointer and its other functions, and three of those are
  // then replaced. The new object belongs to the host until faultyDestroy deletes it.
  auto* faulty = new FaultyInstance{*real, real};
  faulty->record.destroy = faultyDestroy;
  faulty->record.process = faultyProcess;
  faulty->record.get_extension = faultyExtension;
  return &faulty->record;
}

const clap_plugin_factory_t kFaultyFactory = {clap::kFactory.get_plugin_count, clap::kFactory.get_plugin_descriptor,
                                              faultyCreate};

// Checks both directions for each fault: a script may report nothing or the expected problem, but
// no other, and at least one script must report it. Many scripts never reach the faulty call, so
// an empty report from one of them is no failure.
TEST(ClapFuzzChecks, EachBrokenPromiseIsReported) {
  struct Case {
    Fault fault;
    const char* report;
  };
  const Case cases[] = {
      {Fault::kNaNOutput, "non-finite output"},
      {Fault::kPastTheFrames, "wrote past the frames"},
      {Fault::kMaskLeftSet, "output constant mask left set"},
      {Fault::kTextPastCapacity, "text written past the capacity"},
      {Fault::kFailedLoadChanges, "a failed load changed a value"},
  };
  const ClapFuzzSession session(&kFaultyFactory);
  // Made once and run for every fault, so the cases differ only in the promise broken.
  const std::vector<NamedScript> scripts = randomScripts(20261227, 400, 2048);
  for (const Case& c : cases) {
    gFault = c.fault;
    bool reported = false;
    for (const NamedScript& s : scripts) {
      const std::string problem = session.run(s.bytes.data(), s.bytes.size());
      ASSERT_TRUE(problem.empty() || problem == c.report) << problem;
      reported = reported || problem == c.report;
    }
    EXPECT_TRUE(reported) << c.report;
  }
}

}  // namespace
}  // namespace keldarro::reliability
