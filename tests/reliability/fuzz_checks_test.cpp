// The fuzz checks must see the faults they are there for: each case runs a
// short script on Keldarro with one deliberate fault and expects the report
// to name it. A check that cannot fail would prove nothing.
#include <gtest/gtest.h>

#include "faulty_keldarro.h"
#include "fuzz_session.h"
#include "linked_plugin.h"
#include "script_writer.h"

namespace keldarro::reliability {
namespace {

ScriptWriter processing() {
  ScriptWriter s;
  s.process(false, 16).noise(1).noise(2);
  return s;
}

TEST(FuzzChecks, ScriptsThatPassOnKeldarroReportEachDeliberateFault) {
  ScriptWriter highValue;
  highValue.setParameter(3, 0.95f);
  ScriptWriter shortChunk;
  shortChunk.getChunk();
  ScriptWriter names;
  names.dispatch(effGetParamName, 2);
  ScriptWriter reused;
  reused.getChunk().setParameter(0, 0.5f);

  const struct {
    Fault fault;
    ScriptWriter script;
    const char* reportMentions;
  } cases[] = {
      {Fault::kNaNOutput, processing(), "not finite"},
      {Fault::kWritesPastFrames, processing(), "beyond the 16 frames"},
      {Fault::kWritesInput, processing(), "input buffers were written"},
      {Fault::kDropsHighValues, highValue, "getParameter(3)"},
      {Fault::kShortChunk, shortChunk, "23 bytes"},
      {Fault::kUnterminatedName, names, "unterminated"},
      {Fault::kChangesRecord, processing(), "record changed"},
      {Fault::kReusesChunkBlock, reused, "chunk handed out changed"},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t>& bytes = c.script.bytes();
    EXPECT_EQ(FuzzSession(linkedPlugin()).run(bytes.data(), bytes.size()), "") << c.reportMentions;
    const std::string report = FuzzSession(faultyPlugin(c.fault)).run(bytes.data(), bytes.size());
    EXPECT_NE(report.find(c.reportMentions), std::string::npos)
        << "fault " << static_cast<int>(c.fault) << ", report: " << report;
  }
}

}  // namespace
}  // namespace keldarro::reliability
