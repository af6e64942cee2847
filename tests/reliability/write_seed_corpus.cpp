// Writes the seed corpus: one script per kind of host behaviour the fuzzer
// should start from. Run it with the corpus folder as its argument when the
// script format changes; the files it writes are committed. The files named
// fuzzed-* beside them are inputs the fuzzer found that reach code these
// scripts do not (the rarer paths of the correctly rounded math, mostly),
// picked with libFuzzer's -merge=1 -use_counters=0.
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "script_writer.h"

namespace {

using keldarro::reliability::ScriptWriter;
namespace r = keldarro::reliability;

// The awkward float values used throughout. kHuge is still finite, so unlike kInf it passes an
// is-finite test and can overflow in later arithmetic.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min();
constexpr float kHuge = std::numeric_limits<float>::max();

// The name becomes the file name in the corpus folder, so a repeated name would overwrite the
// earlier seed.
struct Seed {
  const char* name;
  ScriptWriter script;
};

// Each line is one call with the signals it gets, as a host's sequence reads.
// clang-format off
std::vector<Seed> seeds() {
  std::vector<Seed> all;
  // The reference points into the vector, and the next add may move its elements. Finish with one
  // script before adding the next, as every named reference below does.
  auto add = [&](const char* name) -> ScriptWriter& {
    all.push_back({name, ScriptWriter()});
    return all.back().script;
  };

  // The first argument of process selects 64-bit samples and the second is the frame count. Each
  // process here is followed by two signals, even when the count is 0.
  add("noise-both-precisions")
      .process(false, 512).noise(1).noise(2)
      .process(true, 512).noise(3).noise(4)
      .process(false, 1).noise(5).noise(6)
      .process(true, 0).silence().silence();

  ScriptWriter& opcodes = add("every-opcode");
  for (int32_t opcode = 0; opcode < r::kDirectOpcodes; ++opcode) {
    // These two are left to other seeds: effClose appears in "reopen" and effSetChunk in
    // "chunk-round-trips".
    if (opcode == effClose || opcode == effSetChunk) continue;
    opcodes.dispatch(opcode, 0, 0, 0.0f);
    // These opcodes take a text, which is written directly after the call.
    if (opcode == effSetProgramName || opcode == effString2Parameter || opcode == effCanDo) opcodes.text("0.5");
  }

  ScriptWriter& nulls = add("every-opcode-null-pointers");
  for (int32_t opcode = 0; opcode < r::kDirectOpcodes; ++opcode)
    if (opcode != effClose && opcode != effSetChunk) nulls.dispatch(opcode, 1, 1, 1.0f, true);

  // Indexes 0 to 5 are real parameters; -1, 6 and 1 << 30 lie just outside and far outside.
  ScriptWriter& texts = add("parameter-texts");
  for (int32_t index : {-1, 0, 1, 2, 3, 4, 5, 6, 1 << 30})
    texts.dispatch(effGetParamName, index).dispatch(effGetParamLabel, index).dispatch(effGetParamDisplay, index);
  // Asks for the display text straight after each set, so the formatting meets non-finite, huge,
  // subnormal and long negative values.
  for (float v : {kNaN, kInf, -kInf, kHuge, -kHuge, kDenormal, -1e-40f, 1e30f, -123456.7f})
    texts.setParameter(4, v).dispatch(effGetParamDisplay, 4);

  ScriptWriter& extremes = add("extreme-parameters");
  // 6 parameters times 7 values make 42 blocks of 64 frames; odd indexes run in 64 bits and even
  // ones in 32.
  for (int32_t index = 0; index < 6; ++index)
    for (float v : {kNaN, kInf, -kInf, kHuge, kDenormal, -1.0f, 2.0f})
      extremes.setParameter(index, v).process(index % 2 == 1, 64).noise(7).noise(8);
  extremes.getChunk().setParameter(-1, 0.5f).setParameter(6, 0.5f).setParameter(1 << 30, 1.0f).getParameter();

  add("huge-drive-and-output")
      .setParameter(4, 1e30f).setParameter(5, 1e30f)
      .process(false, 256).noise(9).dc(1.0f)
      .process(true, 256).impulses(16).noise(10)
      .setParameter(4, kInf).process(true, 64).dc(-1.0f).dc(1.0f)
      .setParameter(5, -kInf).process(false, 64).noise(11).noise(12);

  // Once gave infinite 32-bit output: the chain's value times the largest
  // gain is a finite double beyond the float range.
  add("largest-output-gain")
      .setParameter(4, 1.0f).setParameter(5, kHuge)
      .process(false, 512).noise(50).noise(51)
      .setParameter(5, -kHuge).process(false, 512, r::kInPlace).noise(52).impulses(3)
      .process(true, 512).noise(53).noise(54);

  // Six floats make 24 bytes; the arguments 23 and 300 lie just below and far above that. Taken as
  // floats, 24 bytes of 0xFF are six NaNs, and 24 bytes of 0x3F are six values near 0.747. The
  // getChunk calls in between read back what each attempt left behind.
  add("chunk-round-trips")
      .setParameter(0, 0.25f).setParameter(5, 1.5f).getChunk(0).getChunk(1).setChunkHandedBack().getChunk()
      .setChunk({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}).getChunk()
      .setChunk({kNaN, -kInf, kInf, -0.0f, kDenormal, 2.0f}).getChunk()
      .setChunk({0.9f, 0.9f, 0.9f}, 23).getChunk()
      .setChunk({0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f}, 300).getChunk()
      .setChunkBytes({1, 2, 3}).setChunkBytes(std::vector<uint8_t>(24, 0xFF), r::kSizeShorter)
      .setChunkBytes(std::vector<uint8_t>(24, 0x3F), r::kSizeNegative).setChunkNull(24).setChunkNull(-1)
      .getChunk(0, true).dispatch(effSetChunk, 0, 24).getChunk();

  ScriptWriter& rates = add("sample-rates");
  // 1.0000001e7f is the next float above 1e7f, since floats of that size are 1 apart. With 999 and
  // 1000 it tests both sides of a limit.
  for (float rate : {0.0f, -1.0f, kNaN, kInf, 999.0f, 1000.0f, 8000.0f, 22050.0f, 31000.0f, 44100.0f, 62000.0f,
                     96000.0f, 192000.0f, 1e6f, 1e7f, 1.0000001e7f, 1.08e8f, 1e9f, kHuge})
    rates.setSampleRate(rate).process(false, 128).noise(13).noise(14).process(true, 128).impulses(5).dc(0.5f);

  // An infinite cutoff at a rate where the curve rate law's powers underflow
  // once made the curve rate NaN for good; then every parameter infinite at
  // the highest rate a host may set, and back to sane values.
  ScriptWriter& beyond = add("rates-beyond-the-band");
  for (float rate : {1e7f, 1.0000001e7f, 1.08e8f, 2e8f, 1e9f, kInf})
    for (float cutoff : {kInf, -kInf})
      beyond.setSampleRate(rate).setParameter(0, cutoff).process(true, 256).noise(60).noise(61)
          .process(false, 64).noise(62).noise(63).setSampleRate(44100.0f).setParameter(0, 0.5f)
          .process(true, 512).noise(64).noise(65);
  beyond.setSampleRate(1e7f);
  // Parameters 0, 2 and 4 become +infinity and 1, 3 and 5 become -infinity; the chunk further down
  // replaces all six at once.
  for (int32_t index = 0; index < 6; ++index) beyond.setParameter(index, index % 2 == 0 ? kInf : -kInf);
  beyond.process(true, 700).noise(66).noise(67).process(false, 700).noise(68).impulses(9)
      .setChunk({0.5f, 0.0f, 1.0f, 0.0f, 0.1f, 1.0f}).setSampleRate(44100.0f)
      .process(true, 512).noise(69).noise(70).process(false, 512).noise(71).noise(72);

  ScriptWriter& frames = add("frame-counts");
  // The smallest int32_t has no positive counterpart, so code that negates a negative count
  // overflows on it.
  for (int32_t n : {0, 1, 2, 3, 64, 65, 4096, -1, -4096, std::numeric_limits<int32_t>::min()})
    frames.process(false, n).noise(15).noise(16).process(true, n).noise(17).noise(18);
  // Null arrays are tried with 32 frames and with 0, because a count of 0 does not excuse reading
  // through them.
  frames.process(false, 32, r::kNullArrays).silence().silence()
      .process(true, 32, r::kNullChannel).silence().silence()
      .process(false, 0, r::kNullArrays).silence().silence();

  // The raw lists hold one value per frame, 8 and 4, and have to change together with the frame
  // counts. 5e-324 is the smallest positive double, and 1e300 is finite in 64 bits but beyond the
  // float range.
  add("non-finite-inputs")
      .process(false, 8).rawFloats({kNaN, kInf, -kInf, kDenormal, -kDenormal, kHuge, -kHuge, 0.0f})
      .rawFloats({1.0f, -1.0f, kNaN, 0.5f, kInf, 1e-30f, -1e-38f, 0.0f})
      .process(true, 4).rawDoubles({std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 5e-324})
      .rawDoubles({std::numeric_limits<double>::infinity(), 1e-310, 0.0, -0.0})
      .process(false, 1024).noiseWithNonFinite(19, 7).noiseWithNonFinite(20, 255)
      .process(true, 1024).noiseWithNonFinite(21, 1).dc(kInf);

  add("in-place-and-crossed")
      .process(false, 256, r::kInPlace).noise(22).noise(23)
      .process(true, 256, r::kInPlace).noise(24).noise(25)
      .process(false, 256, r::kCrossed).noise(26).dc(0.5f)
      .process(true, 256, r::kCrossed).impulses(3).noise(27);

  // Sets a value before reopening and reads it back afterwards, then asks for the chunk directly
  // after effClose, before the next reopen.
  add("reopen")
      .setParameter(2, 0.3f).reopen(true).getParameter().process(false, 64).noise(28).noise(29)
      .dispatch(effClose).getChunk().reopen(false).reopen(true);

  ScriptWriter& env = add("float-environments");
  // Even modes run the 64-bit block first and odd modes the 32-bit one, so all 16 modes cover both
  // precisions.
  for (uint8_t mode = 0; mode < 16; ++mode)
    env.floatEnvironment(mode).setParameter(1, kDenormal).process(mode % 2 == 0, 256).noise(30 + mode, 1e-30f)
        .silence().process(mode % 2 == 1, 256).impulses(50, 1.0f).noise(31, 1.0f).getChunk();

  ScriptWriter& capabilities = add("can-do-and-program-names");
  // "x2in2ou" is one character short of a name in this list and "plugAsSend\x01" one byte too
  // long, so a comparison by prefix or by length alone would answer wrongly.
  for (const char* text : {"plugAsChannelInsert", "plugAsSend", "x2in2out", "receiveVstMidiEvent", "", "x2in2ou",
                           "plugAsSend\x01", "bypass"})
    capabilities.dispatch(effCanDo).text(text);
  // Tries texts of 3000, 0 and exactly 24 characters, the last being the VST 2 limit for program
  // names, and reads the name back after each.
  capabilities.dispatch(effSetProgramName).longText(3000, 'a').dispatch(effGetProgramName)
      .dispatch(effSetProgramName).text("").dispatch(effGetProgramName)
      .dispatch(effSetProgramName).text("exactly twenty-four char").dispatch(effGetProgramName)
      .dispatch(effString2Parameter, 0).text("0.75").dispatch(effCanDo).longText(4000, 'x');

  ScriptWriter& automation = add("automation-every-frame");
  for (int i = 0; i < 64; ++i)
    automation.setParameter(i % 6, static_cast<float>(i % 7) / 6.0f).process(i % 3 == 0, 1 + i % 3).noise(40).dc(0.25f);

  // Long silent blocks follow loud ones, so the output comes from what the chain still holds as it
  // dies away; the last block repeats this with two subnormal parameters.
  add("silence-after-loud")
      .setParameter(4, 1.0f).process(false, 4096).noise(41).noise(42).setParameter(4, 0.1f)
      .process(false, 4096).silence().silence().process(true, 4096).silence().silence()
      .setParameter(2, kDenormal).setParameter(1, kDenormal).process(true, 4096).silence().silence();

  // The cast comes before the shift because shifting an int by 40 is undefined. The result does
  // not fit in 32 bits, so a handler that narrows the value sees 0.
  add("accumulating-and-odd-opcodes")
      .accumulate(64).noise(43).noise(44).accumulate(0).silence().silence()
      .dispatch(effSetProgram, 0, -1).dispatch(effSetProgram, 0, static_cast<intptr_t>(1) << 40)
      .dispatch(effSetBlockSize, 0, -5).dispatch(effMainsChanged, 0, 1).dispatch(effSetProcessPrecision, 0, 1)
      .dispatch(-1).dispatch(std::numeric_limits<int32_t>::max()).dispatch(1000, 0, 0, 0.0f, true)
      .dispatch(effVendorSpecific, 0x7FFFFFFF, -1, kNaN).dispatch(effGetSpeakerArrangement)
      .dispatch(effSetSpeakerArrangement).dispatch(effMainsChanged, 0, 0);

  return all;
}
// clang-format on

}  // namespace

// Exit code 2 means wrong usage and 1 a file that could not be written. The folder has to exist,
// as opening a stream does not create it; files of the same name are replaced.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  for (const Seed& seed : seeds()) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    // Binary mode matters on Windows, where text mode would turn each 0x0A byte into two and shift
    // the rest of the script.
    std::ofstream out(path, std::ios::binary);
    const std::vector<uint8_t>& bytes = seed.script.bytes();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state that write does not clear, so this one
    // test covers it as well.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
