// A CLAP host's threads at once on one instance: the audio thread processes
// blocks with parameter events, the main thread reads values, texts and
// saved states and loads states, a third asks for extensions, ports and
// parameter infos. Built with ThreadSanitizer (preset linux-tsan), a race
// anywhere fails the run; in every build, every value read must be whole,
// one of those written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "clap_test_host.h"
#include "factory.h"
#include "stress_seconds.h"
#include "worker.h"

namespace keldarro::reliability {
namespace {

using testing::EventList;
using testing::TestStream;

// Also the number of rows in kWritten. A saved state is this many 32-bit floats, the 24 bytes
// checked below.
constexpr int kParameters = 6;

// Two values per parameter whose bit patterns differ in both 16-bit halves
// (a torn value would show as neither), and the default.
constexpr float kWritten[kParameters][3] = {
    {0.25f, 0.7071068f, 0.5f}, {0.1f, 0.9f, 0.0f},  {0.3f, 0.8f, 1.0f},
    {0.6f, 0.15f, 0.0f},       {0.2f, 0.35f, 0.1f}, {0.45f, 0.95f, 1.0f},
};

// Exact equality is right here: widening a float to double loses nothing, so a whole value matches
// its entry bit for bit. A plain double 0.1 would not match 0.1f.
bool isWritten(int index, double value) {
  for (float v : kWritten[index])
    if (static_cast<double>(v) == value) return true;
  return false;
}

// Builds a state block from column `which` of kWritten, lowest byte first whatever the machine.
// For 0.25f, with bits 0x3E800000, the bytes are 00 00 80 3E.
std::vector<unsigned char> chunkOf(int which) {
  std::vector<unsigned char> chunk;
  for (int i = 0; i < kParameters; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &kWritten[i][which], 4);
    for (int b = 0; b < 4; ++b) chunk.push_back(static_cast<unsigned char>(bits >> (8 * b)));
  }
  return chunk;
}

TEST(ClapConcurrency, AudioAndMainThreadCallsSeeWholeValues) {
  testing::ClapInstance k(&clap::kFactory, "com.quillfen.keldarro");
  ASSERT_NE(k.plugin(), nullptr);
  ASSERT_TRUE(k.activate(48000.0, 512));
  const clap_plugin_t* plugin = k.plugin();
  const clap_plugin_params_t* params = k.params();
  const clap_plugin_state_t* state = k.state();

  std::atomic<bool> stop{false};
  std::vector<float> left(512, 0.25f), right(512, -0.25f);
  std::vector<double> leftWide(512, 0.25), rightWide(512, -0.25);
  // Used by the audio worker alone, so it need not be atomic. The same goes for `rounds` and the
  // main worker.
  long calls = 0;

  Worker audio(stop, [&]() -> std::string {
    // Gives lengths from 1 to 512. As 37 is odd, 512 calls in a row go through every length once;
    // call 14, for example, gives 518 % 512 + 1 = 7 frames.
    const uint32_t frames = static_cast<uint32_t>(1 + calls * 37 % 512);
    EventList events;
    // Times rise by 1 to 97 frames, so the events are in order. A parameter that comes up again
    // six events later gets the same value, as the parity is unchanged; the next block gives it
    // the other one.
    for (uint32_t t = 0, p = 0; t < frames; t += 1 + (calls + p) % 97, ++p)
      events.add(t, p % kParameters, kWritten[p % kParameters][(calls + p) % 2]);
    // The count moves on only after the events have used it. Even calls run 32-bit blocks and odd
    // calls 64-bit ones.
    if (calls++ % 2 == 0) {
      float* channels[2] = {left.data(), right.data()};
      if (k.process<float>(channels, nullptr, frames, events) != CLAP_PROCESS_CONTINUE) return "a 32-bit block failed";
      for (uint32_t i = 0; i < frames; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return "a 32-bit output is not finite";
    } else {
      double* channels[2] = {leftWide.data(), rightWide.data()};
      if (k.process<double>(channels, nullptr, frames, events) != CLAP_PROCESS_CONTINUE) return "a 64-bit block failed";
      for (uint32_t i = 0; i < frames; ++i)
        if (!std::isfinite(leftWide[i]) || !std::isfinite(rightWide[i])) return "a 64-bit output is not finite";
    }
    return "";
  });

  long rounds = 0;
  Worker main(stop, [&]() -> std::string {
    char text[32];
    for (int i = 0; i < kParameters; ++i) {
      // No row of kWritten holds -1, so a get_value that stores nothing is reported as well.
      double value = -1.0;
      params->get_value(plugin, static_cast<clap_id>(i), &value);
      if (!isWritten(i, value)) return "get_value(" + std::to_string(i) + ") read a value never written";
      params->value_to_text(plugin, static_cast<clap_id>(i), value, text, sizeof text);
      if (std::memchr(text, '\0', sizeof text) == nullptr) return "an unterminated value text";
    }
    // Every eighth round loads a state, taking the two columns in turn: round 8 loads column 1,
    // round 16 column 0. The other rounds save one.
    if (++rounds % 8 == 0) {
      TestStream in(chunkOf(static_cast<int>(rounds / 8 % 2)), 5);
      if (!state->load(plugin, in.input())) return "a state load failed";
    } else {
      TestStream out({}, 7);
      if (!state->save(plugin, out.output()) || out.bytes().size() != 24) return "a state save failed";
      for (int i = 0; i < kParameters; ++i) {
        float v = 0.0f;
        std::memcpy(&v, out.bytes().data() + 4 * i, 4);
        // Each value is judged by itself. Events and loads overlap, so one saved state may rightly
        // mix values from both columns.
        if (!isWritten(i, v)) return "a saved state holds a value never written";
      }
    }
    return "";
  });

  // These answers do not depend on what the other threads do: the extension pointer must be the
  // one obtained before they started, and the names and channel count must stay the same.
  Worker asker(stop, [&]() -> std::string {
    clap_param_info_t info;
    clap_audio_port_info_t port;
    if (plugin->get_extension(plugin, CLAP_EXT_PARAMS) != params) return "another parameter table";
    if (!params->get_info(plugin, 4, &info) || std::strcmp(info.name, "Drive") != 0) return "parameter info";
    if (!k.ports()->get(plugin, 0, true, &port) || port.channel_count != 2) return "port info";
    const clap_plugin_descriptor_t* d = clap::kFactory.get_plugin_descriptor(&clap::kFactory, 0);
    if (std::strcmp(d->name, "Keldarro") != 0) return "descriptor name";
    return "";
  });

  std::this_thread::sleep_for(std::chrono::duration<double>(stressSeconds(1.0)));
  stop.store(true);
  // All three are joined before any result is read, and before the buffers and the instance that
  // their functions refer to go out of scope.
  for (Worker* w : {&audio, &main, &asker}) w->join();
  for (Worker* w : {&audio, &main, &asker}) {
    EXPECT_EQ(w->problem(), "");
    EXPECT_GT(w->rounds(), 100);  // each thread really ran alongside the others
  }
}

// Hosts scan and create instances on several threads at once.
TEST(ClapConcurrency, InstancesComeAndGoOnSeveralThreadsAtOnce) {
  std::atomic<bool> stop{false};
  std::vector<Worker*> workers;
  for (int t = 0; t < 3; ++t) {
    workers.push_back(new Worker(stop, [t]() -> std::string {
      // Each round makes an instance of its own, which goes at the end of the round, so creation
      // and destruction on the three threads keep overlapping.
      testing::ClapInstance k(&clap::kFactory, "com.quillfen.keldarro");
      if (k.plugin() == nullptr || !k.activate(44100.0, 64)) return "no active instance";
      double samples[2][64] = {{0.5}, {0.25}};
      double* channels[2] = {samples[0], samples[1]};
      k.process<double>(channels, nullptr, 64, EventList().add(10, static_cast<clap_id>(t), 0.9));
      // The parameter is stored as a float, so the 0.9 sent comes back as 0.9f widened, about
      // 0.89999998. Each thread changes a different parameter.
      return k.value(static_cast<clap_id>(t)) == static_cast<double>(0.9f) ? "" : "a change on one thread's instance was lost";
    }));
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(stressSeconds(1.0) / 2));
  stop.store(true);
  for (Worker* w : workers) {
    w->join();
    EXPECT_EQ(w->problem(), "");
    EXPECT_GT(w->rounds(), 10);
    delete w;
  }
}

}  // namespace
}  // namespace keldarro::reliability
