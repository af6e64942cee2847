// The front end's own pieces: JSON text, output format choice, the output's
// size limits, the lengths headers declare, and how a stop request reaches a
// blocked call.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "declared_length.h"
#include "host_error.h"
#include "interrupt_flag.h"
#include "json_writer.h"
#include "output_size_limit.h"
#include "sound_file.h"
#include "sound_format.h"

namespace vst2host {
namespace {

TEST(JsonText, EscapesWhatJsonCannotCarryAndKeepsValidUtf8) {
  // Some literals are split, as in "\xb0" "C", because a hex escape takes in every hex digit after
  // it and would swallow the C. The string with a NUL inside is given its length, or it would end
  // at the NUL. In a malformed sequence each byte is escaped on its own.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"quote \" and \\", "\"quote \\\" and \\\\\""},
      {"tab\tnewline\n", "\"tab\\tnewline\\n\""},
      {std::string("nul\0here", 8), "\"nul\\u0000here\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"\xc2\xb0" "C", "\"\xc2\xb0" "C\""},               // a valid two-byte sequence stays
      {"\xb0" "C", "\"\\u00b0C\""},                        // a lone continuation byte is Latin-1
      {"\xe2\x82", "\"\\u00e2\\u0082\""},                  // a cut sequence
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},                  // an overlong slash
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},       // a surrogate
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(jsonEscaped(text), expected);
}

TEST(JsonText, FloatsReadBackExactlyInTheFewestDigits) {
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0.5"}, {0.1f, "0.1"}, {1.0f, "1"}, {0.0f, "0"}, {0.571582f, "0.571582"}, {1e-7f, "1e-07"}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(shortestFloatText(value), expected);
  // These have no short decimal form; the text must still have enough digits for strtof to return
  // the same float.
  for (float value : {0.3f, 0.7f, 1.0f / 3.0f, 123456.789f}) {
    EXPECT_EQ(std::strtof(shortestFloatText(value).c_str(), nullptr), value);
  }
}

TEST(JsonText, NestsWithCommasInTheRightPlaces) {
  JsonWriter json;
  json.beginObject();
  json.key("a").value(1).key("list").beginArray().value("x").value(true).endArray();
  json.key("empty").beginArray().endArray();
  // JSON has no NaN, so the writer puts null. The expected text also fixes the layout: two spaces
  // a level, an empty array on one line and a newline at the end.
  json.key("nan").value(std::numeric_limits<float>::quiet_NaN());
  json.endObject();
  EXPECT_EQ(json.text(),
            "{\n  \"a\": 1,\n  \"list\": [\n    \"x\",\n    true\n  ],\n  \"empty\": [],\n  \"nan\": null\n}\n");
}

// A request is a container, an encoding, or both joined by a colon, and what it leaves out comes
// from the input. The encoding changes only where the container cannot hold it: Ogg turns 16-bit
// PCM into Vorbis. Container and encoding share one int, so a single comparison checks both.
TEST(OutputFormat, KeepsTheInputsUnlessToldAndFallsBackWhereItMust) {
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const struct {
    int input;
    const char* request;
    int expected;
  } cases[] = {
      {wav16, "", wav16},
      {wav16, "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {wav16, "float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {wav16, "aiff:pcm24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
      {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},  // FLAC has no doubles
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outputFormat(c.input, c.request, 2, 44100), c.expected) << c.request;
  }
}

TEST(OutputFormat, RefusesNamesAndCombinationsItCannotWrite) {
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // In turn: an unknown container, nothing after the colon, an unknown encoding, nothing before
  // the colon, and two known names that do not go together.
  for (const char* request : {"mp9", "wav:", "wav:pcm7", ":float", "flac:double"}) {
    EXPECT_THROW(outputFormat(wav16, request, 2, 44100), HostError) << request;
  }
}

// Integer samples end at full scale, so anything louder is cut; float and double samples keep it.
TEST(OutputFormat, ClippingIsReportedOnlyWhereValuesBeyondFullScaleAreLost) {
  EXPECT_TRUE(clipsBeyondFullScale(SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  EXPECT_TRUE(clipsBeyondFullScale(SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
  EXPECT_FALSE(clipsBeyondFullScale(SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  EXPECT_FALSE(clipsBeyondFullScale(SF_FORMAT_CAF | SF_FORMAT_DOUBLE));
}

namespace fs = std::filesystem;

// The process id keeps test processes running at the same time from writing to each other's files.
fs::path scratch(const std::string& name) {
  return fs::temp_directory_path() / ("vst2host-parts-" + std::to_string(getpid()) + "-" + name);
}

std::vector<char> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns. Old contents are replaced.
void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The length is in frames, hence two samples for each. sf_close completes the header, so the sizes
// in it can be relied on only after this returns. A failed ASSERT leaves just this function, not
// the calling test.
void writeSilence(const fs::path& path, int format, sf_count_t frames) {
  SF_INFO info{};
  info.format = format;
  info.channels = 2;
  info.samplerate = 44100;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const std::vector<double> silence(static_cast<std::size_t>(2 * frames), 0.0);
  sf_writef_double(file, silence.data(), frames);
  sf_close(file);
}

TEST(OutputSizeLimit, WavGrowsIntoRf64AndTheOtherThirtyTwoBitContainersAreRefusedPastFourGib) {
  // Stereo frames of 16-bit samples that just fit.
  const std::int64_t fits = static_cast<std::int64_t>(kMax32BitDataBytes / 4);
  const struct {
    int format;
    std::int64_t frames;
    int expected;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, fits, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, fits + 1, SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
      {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, fits / 4 + 1, SF_FORMAT_RF64 | SF_FORMAT_DOUBLE},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_24, fits * 2 / 3, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, fits / 2 + 1, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
      {SF_FORMAT_CAF | SF_FORMAT_DOUBLE, 100 * fits, SF_FORMAT_CAF | SF_FORMAT_DOUBLE},
      {SF_FORMAT_W64 | SF_FORMAT_PCM_16, 100 * fits, SF_FORMAT_W64 | SF_FORMAT_PCM_16},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 100 * fits, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatForLength(c.format, 2, c.frames, "out"), c.expected) << std::hex << c.format << " " << c.frames;
  }
  // These have no 64-bit form to grow into, so a single frame past the limit throws, while the
  // last one that fits leaves the format as it was.
  for (const int container : {SF_FORMAT_AIFF, SF_FORMAT_AU}) {
    EXPECT_EQ(formatForLength(container | SF_FORMAT_PCM_16, 2, fits, "out"), container | SF_FORMAT_PCM_16);
    EXPECT_THROW(formatForLength(container | SF_FORMAT_PCM_16, 2, fits + 1, "out"), HostError);
  }
}

TEST(OutputSizeLimit, AWavExpectedPastFourGibIsWrittenAsRf64ThatStaysPlainWavWhenItEndsSmall) {
  const fs::path file = scratch("grown.wav");
  {
    // The last argument is the expected length: 2^31 frames of 4 bytes are 8 GiB, so the writer
    // picks RF64 at once, although only 1000 frames follow.
    SoundFileWriter writer(file.string(), "grown.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                           std::int64_t{1} << 31);
    EXPECT_EQ(writer.format(), SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    const std::vector<double> frames(2 * 1000, 0.25);
    writer.write(frames.data(), 1000, 2);
    // Closed before the file is read back, since the final header depends on how much was really
    // written.
    writer.close();
  }
  const std::vector<char> bytes = bytesOf(file);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  SF_INFO info{};
  SNDFILE* back = sf_open(file.c_str(), SFM_READ, &info);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(info.frames, 1000);
  sf_close(back);
  fs::remove(file);
}

TEST(DeclaredLength, ReadsWhatAWaveFilesDataChunkClaimsEvenPastTheFilesEnd) {
  const fs::path wav = scratch("declared.wav");
  writeSilence(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000);
  EXPECT_EQ(declaredWaveFrames(wav.string()), 1000);
  std::vector<char> bytes = bytesOf(wav);
  // Cuts 600 frames of 4 bytes off the end, leaving 400 in the file. Only the copy on disk is cut;
  // bytes keeps the whole file for the next step.
  writeBytes(wav, std::vector<char>(bytes.begin(), bytes.end() - 4 * 600));
  EXPECT_EQ(declaredWaveFrames(wav.string()), 1000) << "cut off, it still claims the whole";

  // A plain RIFF file whose data size is all ones was left by a streaming
  // writer that never knew its length: it claims nothing.
  const auto data = std::search(bytes.begin(), bytes.end(), std::begin("data"), std::end("data") - 1);
  ASSERT_NE(data, bytes.end());
  // The four bytes after the chunk's name are its size.
  std::fill(data + 4, data + 8, static_cast<char>(0xFF));
  writeBytes(wav, bytes);
  EXPECT_EQ(declaredWaveFrames(wav.string()), std::nullopt);

  // RF64 keeps its sizes in the ds64 chunk.
  writeSilence(wav, SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 777);
  // Makes sure that the library really wrote RF64, or the next check would only repeat the plain
  // WAV case.
  ASSERT_EQ(std::string(bytesOf(wav).data(), 4), "RF64");
  EXPECT_EQ(declaredWaveFrames(wav.string()), 777);

  // A FLAC file has no data chunk to read, so the answer is no value and not an error.
  writeSilence(wav, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1000);
  EXPECT_EQ(declaredWaveFrames(wav.string()), std::nullopt);
  fs::remove(wav);
}

// Without SA_RESTART a blocked call returns EINTR when a signal asks to stop,
// so that its caller sees the request; with it, the call resumes and waits
// on, and only SIGKILL ends the process.
TEST(Interrupts, AStopRequestBreaksABlockedCallInsteadOfResumingIt) {
  // The statement runs in a child process, so the signal handlers and the exit do not touch the
  // test runner. The child leaves with 0 for success, 1 for a wrong outcome and 2 if there is no
  // pipe.
  EXPECT_EXIT(
      {
        catchInterrupts();
        int ends[2];
        if (pipe(ends) != 0) std::_Exit(2);
        const pthread_t blocked = pthread_self();
        std::atomic<bool> returned{false};
        std::thread sender([&] {
          // Gives the main thread time to block in read() before the signal is sent.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          // Aimed at the blocked thread: a signal sent to the process could be delivered to this
          // one instead and leave the read undisturbed.
          pthread_kill(blocked, SIGTERM);
          // A call that resumed would wait for ever; this byte ends it.
          for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          // Reached after up to 500 waits of 10 ms, about five seconds. The read then returns 1
          // and not −1, and the child exits with 1.
          if (!returned) (void)!write(ends[1], "x", 1);
        });
        char byte = 0;
        const ssize_t got = read(ends[0], &byte, 1);
        const bool broken = got == -1 && errno == EINTR;
        returned = true;
        sender.join();
        std::_Exit(broken && interrupted() && interruptSignal() == SIGTERM ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vst2host
