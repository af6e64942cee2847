// The program and bank file layout: exact bytes for what we write, and
// rejection (never a crash, never a short or long chunk) for what is broken.
#include "preset_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "big_endian.h"
#include "host_error.h"

namespace vst2host {
namespace {

// The plug-in identifier shared by all the presets below, so a nested program matches its bank
// unless a test changes it.
constexpr VstInt32 kId = fourCharCode('t', 'e', 's', 't');

// The count equals the number of values, as a parameter program requires: the corruption table
// shows a count of 4 with three values being refused. Encoded, it takes 56 header bytes and 12 for
// the values.
PresetFile programWithParameters() {
  PresetFile p;
  p.form = PresetForm::ProgramParameters;
  p.fxId = kId;
  p.fxVersion = 5;
  p.programName = "Warm";
  p.parameters = {0.25f, 1.0f, 0.0f};
  p.count = 3;
  return p;
}

// Here the count of 6 is independent of the 10 chunk bytes. Keeping them different lets the layout
// test tell the two fields apart.
PresetFile programWithChunk() {
  PresetFile p;
  p.form = PresetForm::ProgramChunk;
  p.fxId = kId;
  p.fxVersion = 5;
  p.count = 6;
  p.programName = "Dark";
  p.chunk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  return p;
}

// The current program is a zero-based index, so 1 selects the second program. The programs differ
// in name and values, which makes a reader that swaps or repeats them fail the comparison.
PresetFile bankWithParameters() {
  PresetFile bank;
  bank.form = PresetForm::BankParameters;
  bank.formatVersion = 2;
  bank.fxId = kId;
  bank.fxVersion = 5;
  bank.currentProgram = 1;
  PresetFile second = programWithParameters();
  second.programName = "Cold";
  second.parameters = {0.5f, 0.75f, 0.125f};
  bank.programs = {programWithParameters(), second};
  bank.count = 2;
  return bank;
}

// A chunk of 300 bytes has a length that does not fit in one byte, so its size field exercises
// more than the lowest byte.
PresetFile bankWithChunk() {
  PresetFile bank;
  bank.form = PresetForm::BankChunk;
  bank.formatVersion = 2;
  bank.fxId = kId;
  bank.fxVersion = 5;
  bank.count = 0;
  bank.chunk = std::vector<unsigned char>(300, 0xAB);
  return bank;
}

// A plain function pointer is enough, as the builders capture nothing; every use gets a fresh
// preset.
struct NamedPreset {
  const char* name;
  PresetFile (*make)();
};

// Tests that must hold for every layout loop over this table, so a form added here is covered by
// the round trip, the truncations and the damaged bytes.
const NamedPreset kEveryForm[] = {
    {"FxCk", programWithParameters},
    {"FPCh", programWithChunk},
    {"FxBk", bankWithParameters},
    {"FBCh", bankWithChunk},
};

// Compares field by field and calls itself for nested programs. The sizes are asserted before the
// loop because it indexes both lists by the length of the first.
void expectSame(const PresetFile& a, const PresetFile& b) {
  EXPECT_EQ(a.form, b.form);
  EXPECT_EQ(a.formatVersion, b.formatVersion);
  EXPECT_EQ(a.fxId, b.fxId);
  EXPECT_EQ(a.fxVersion, b.fxVersion);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.programName, b.programName);
  EXPECT_EQ(a.currentProgram, b.currentProgram);
  EXPECT_EQ(a.parameters, b.parameters);
  EXPECT_EQ(a.chunk, b.chunk);
  ASSERT_EQ(a.programs.size(), b.programs.size());
  for (std::size_t i = 0; i < a.programs.size(); ++i) expectSame(a.programs[i], b.programs[i]);
}

// The caller must make sure that four bytes exist at the offset.
std::uint32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return readBigEndian32(bytes.data() + offset);
}

// Overwrites four bytes in place and leaves the length alone, so a damaged header field does not
// shift anything after it. The offset must leave room for the whole word.
void putWord(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t value) {
  std::vector<unsigned char> word;
  appendBigEndian32(word, value);
  std::copy(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// An empty string means that the bytes were accepted. Only HostError counts as a refusal; another
// exception escapes and fails the test.
std::string rejection(const std::vector<unsigned char>& bytes) {
  try {
    decodePreset(bytes);
  } catch (const HostError& error) {
    return error.what();
  }
  return "";
}

// Encoder and decoder are checked against each other here, which would miss a mistake they share;
// the layout tests below pin the bytes themselves.
TEST(PresetFile, EveryFormReadsBackAsWritten) {
  for (const NamedPreset& form : kEveryForm) {
    SCOPED_TRACE(form.name);
    const PresetFile original = form.make();
    expectSame(decodePreset(encodePreset(original)), original);
  }
}

TEST(PresetFile, ProgramChunkLayoutIsTheInterchangeLayout) {
  const std::vector<unsigned char> bytes = encodePreset(programWithChunk());
  // The chunk starts after the 56 header bytes and its own 4-byte size, and 10 bytes of it follow.
  ASSERT_EQ(bytes.size(), 60u + 10u);
  EXPECT_EQ(wordAt(bytes, 0), static_cast<std::uint32_t>(fourCharCode('C', 'c', 'n', 'K')));
  // The size field leaves out the magic and itself, so the 70-byte file says 62.
  EXPECT_EQ(wordAt(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(wordAt(bytes, 8), static_cast<std::uint32_t>(fourCharCode('F', 'P', 'C', 'h')));
  EXPECT_EQ(wordAt(bytes, 12), 1u);
  EXPECT_EQ(wordAt(bytes, 16), static_cast<std::uint32_t>(kId));
  EXPECT_EQ(wordAt(bytes, 20), 5u);
  EXPECT_EQ(wordAt(bytes, 24), 6u);
  // Reading this as a C string relies on the zero that ends the name inside its field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), "Dark");
  // The name field runs from 28 to 55. Four letters fill 28 to 31, and the rest must be zero, so
  // that equal presets give equal bytes.
  for (std::size_t i = 28 + 4; i < 56; ++i) EXPECT_EQ(bytes[i], 0) << "name padding at " << i;
  EXPECT_EQ(wordAt(bytes, 56), 10u);
  EXPECT_EQ(bytes[60], 1);
  EXPECT_EQ(bytes.back(), 10);
}

// The values follow the header directly, with no size word as a chunk has, so the first is at 56
// and the second at 60.
TEST(PresetFile, ParameterListsAreBigEndianFloats) {
  const std::vector<unsigned char> bytes = encodePreset(programWithParameters());
  ASSERT_EQ(bytes.size(), 56u + 3 * 4);
  EXPECT_EQ(wordAt(bytes, 56), 0x3E800000u);  // 0.25f
  EXPECT_EQ(wordAt(bytes, 60), 0x3F800000u);  // 1.0f
}

// The first nested program starts at 156 with its own magic. Each takes 56 header bytes plus three
// 4-byte values, so the second starts at 224 and the file ends at 292.
TEST(PresetFile, BankHeaderCarriesTheCurrentProgramAndNestsFullPrograms) {
  const std::vector<unsigned char> bytes = encodePreset(bankWithParameters());
  EXPECT_EQ(wordAt(bytes, 8), static_cast<std::uint32_t>(fourCharCode('F', 'x', 'B', 'k')));
  EXPECT_EQ(wordAt(bytes, 24), 2u);   // numPrograms
  EXPECT_EQ(wordAt(bytes, 28), 1u);   // currentProgram, version 2
  EXPECT_EQ(wordAt(bytes, 156), static_cast<std::uint32_t>(fourCharCode('C', 'c', 'n', 'K')));
  EXPECT_EQ(bytes.size(), 156u + 2 * (56 + 12));
}

// The encoder shortens a long name instead of refusing it, and the last byte of the field stays
// reserved for the zero.
TEST(PresetFile, ProgramNamesAreCutToTheFieldWithATerminator) {
  PresetFile p = programWithParameters();
  p.programName = std::string(40, 'n');
  EXPECT_EQ(decodePreset(encodePreset(p)).programName, std::string(kPresetNameField - 1, 'n'));
}

// Every cut of every form is refused; under the sanitizers this also shows
// that no cut makes the reader step past the bytes it was given.
TEST(PresetFile, EveryTruncationIsRefused) {
  for (const NamedPreset& form : kEveryForm) {
    SCOPED_TRACE(form.name);
    const std::vector<unsigned char> whole = encodePreset(form.make());
    // Starts with no bytes at all and stops one short of the full file, which is the only length
    // that should be accepted.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_NE(rejection(cut), "") << "accepted after " << length << " of " << whole.size() << " bytes";
    }
  }
}

// One row of the table below: a valid preset, one edit to its encoded bytes, and the words that
// show which check refused it.
struct Corruption {
  const char* name;
  PresetFile (*make)();
  // A std::function rather than a function pointer, since some of the edits capture a local value.
  std::function<void(std::vector<unsigned char>&)> damage;
  const char* message;  // a part of the expected message
};

// Every row starts from a valid file and breaks as little as possible, so the message proves that
// the intended check fired and not an earlier one. Edits at 156 plus an offset reach into the
// first nested program.
TEST(PresetFile, CorruptFieldsAreNamedInTheRefusal) {
  // Close to the top of 32 bits, so a reader that adds a header size in 32-bit arithmetic wraps
  // round: 0xFFFFFFF0 plus 60 gives 44, which would look like a small, valid length.
  const std::uint32_t huge = 0xFFFFFFF0u;
  const Corruption cases[] = {
      {"not a preset", programWithChunk, [](auto& b) { b[0] = 'X'; }, "instead of 'CcnK'"},
      {"unknown form", programWithChunk, [](auto& b) { putWord(b, 8, fourCharCode('F', 'x', 'Z', 'z')); },
       "fxMagic is 'FxZz'"},
      {"byteSize short", programWithChunk, [](auto& b) { putWord(b, 4, wordAt(b, 4) - 1); }, "byteSize says"},
      {"byteSize huge", programWithChunk, [&](auto& b) { putWord(b, 4, huge); }, "byteSize says"},
      {"trailing bytes", programWithChunk,
       [](auto& b) {
         // The extra byte is also counted in byteSize, going from 62 to 63. That keeps the outer
         // size check satisfied, so the mismatch is found by the chunk size: 10 stated, 11
         // present.
         b.push_back(0);
         putWord(b, 4, wordAt(b, 4) + 1);
       },
       "chunkSize says 10 bytes, but 11 follow"},
      {"chunk larger than the file", programWithChunk, [&](auto& b) { putWord(b, 56, huge); }, "chunkSize says"},
      {"chunk one short", programWithChunk, [](auto& b) { putWord(b, 56, 9); }, "chunkSize says 9"},
      {"bank chunk larger than the file", bankWithChunk, [&](auto& b) { putWord(b, 156, 301); }, "chunkSize says"},
      {"format version 0", programWithChunk, [](auto& b) { putWord(b, 12, 0); }, "format version 0"},
      {"format version 9", bankWithChunk, [](auto& b) { putWord(b, 12, 9); }, "format version 9"},
      {"numParams absurd", programWithParameters, [&](auto& b) { putWord(b, 24, huge); }, "numParams is"},
      {"numParams disagrees with the values", programWithParameters, [](auto& b) { putWord(b, 24, 4); },
       "numParams is 4"},
      {"value not a number", programWithParameters, [](auto& b) { putWord(b, 60, 0x7FC00000u); },
       "parameter 1 is not a finite number"},
      {"value infinite", programWithParameters, [](auto& b) { putWord(b, 56, 0x7F800000u); },
       "parameter 0 is not a finite number"},
      {"current program beyond the bank", bankWithParameters, [](auto& b) { putWord(b, 28, 2); },
       "currentProgram is 2"},
      {"numPrograms beyond the programs present", bankWithParameters, [](auto& b) { putWord(b, 24, 3); },
       "truncated"},
      {"numPrograms fewer than present", bankWithParameters,
       [](auto& b) {
         putWord(b, 24, 1);
         // With one program left, the stored index 1 would be out of range and could be refused
         // first. Setting it to 0 leaves the unread second program as the only fault.
         putWord(b, 28, 0);
       },
       "bytes follow the last"},
      {"nested program of another plug-in", bankWithParameters,
       [](auto& b) { putWord(b, 156 + 16, fourCharCode('o', 't', 'h', 'r')); }, "differs from the bank's"},
      {"nested program claims the rest of the file", bankWithParameters, [&](auto& b) { putWord(b, 156 + 4, huge); },
       "only"},
      {"nested chunk program", bankWithParameters,
       [](auto& b) { putWord(b, 156 + 8, fourCharCode('F', 'P', 'C', 'h')); }, "may hold only 'FxCk'"},
  };
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = encodePreset(c.make());
    c.damage(bytes);
    // An accepted file gives an empty string, in which the expected words are not found, so
    // acceptance fails here too.
    EXPECT_NE(rejection(bytes).find(c.message), std::string::npos) << "got: " << rejection(bytes);
  }
}

// Any single damaged byte either is refused or decodes into something whose
// chunk and values are exactly what the file holds.
TEST(PresetFile, DamagedBytesNeverYieldAChunkOfTheWrongSize) {
  for (const NamedPreset& form : kEveryForm) {
    SCOPED_TRACE(form.name);
    const std::vector<unsigned char> whole = encodePreset(form.make());
    for (std::size_t at = 0; at < whole.size(); ++at) {
      // The values cover zero, one, both sides of the sign bit and all bits set. Where a value
      // equals the byte already there, the file is unchanged and must still decode.
      for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        std::vector<unsigned char> bytes = whole;
        bytes[at] = value;
        try {
          const PresetFile decoded = decodePreset(bytes);
          if (decoded.isChunk()) {
            // A chunk starts at 60 in a program and at 160 in a bank, where the 156-byte header is
            // followed by the size word. Chunk and header together must account for the whole
            // file.
            EXPECT_EQ(decoded.chunk.size() + (decoded.isBank() ? 160 : 60), bytes.size());
          }
          // Guards against a damaged exponent turning a stored value into infinity or
          // not-a-number.
          for (float v : decoded.parameters) EXPECT_TRUE(std::isfinite(v));
        } catch (const HostError&) {
        }
      }
    }
  }
}

// The folder name carries the random seed and the test name, which keeps the tests of one run
// apart.
class PresetFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vst2host-preset-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

TEST_F(PresetFileOnDisk, ReadsWhatWasWritten) {
  const std::vector<unsigned char> bytes = encodePreset(programWithChunk());
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before they are read back.
  std::ofstream(path("a.fxp"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
  expectSame(readPresetFile(path("a.fxp")), programWithChunk());
}

// Each path exists in a different way or not at all: nothing there, a file whose first bytes are
// wrong, and a folder with a preset's extension.
TEST_F(PresetFileOnDisk, RefusalsNameTheFile) {
  std::ofstream(path("text.fxp")) << "just some text that is long enough\n";
  std::filesystem::create_directories(path("folder.fxp"));
  const std::pair<const char*, const char*> cases[] = {
      {"missing.fxp", "no such file"},
      {"text.fxp", "instead of 'CcnK'"},
      {"folder.fxp", "not a regular file"},
  };
  for (const auto& [name, message] : cases) {
    try {
      readPresetFile(path(name));
      // Runs only if nothing was thrown, and records the failure without ending the loop.
      ADD_FAILURE() << name << " was accepted";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(path(name)), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

// The file begins with the right magic and is one byte over the limit, so its size is what the
// message must name. The inner braces close the stream before the file is extended.
TEST_F(PresetFileOnDisk, AFileTooLargeToBeAPresetIsNotRead) {
  { std::ofstream(path("huge.fxb"), std::ios::binary) << "CcnK"; }
  // Sparse: no disk space is spent on it.
  std::filesystem::resize_file(path("huge.fxb"), kMaxPresetFileBytes + 1);
  try {
    readPresetFile(path("huge.fxb"));
    ADD_FAILURE() << "accepted";
  } catch (const HostError& error) {
    EXPECT_NE(std::string(error.what()).find("larger than any preset"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace vst2host
