// The component state: the 24 bytes every format saves, through hosts'
// streams of every habit, and exchanged with the other formats' builds.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "golden_state.h"
#include "state_exchange.h"
#include "vst3_fixture.h"

namespace keldarro::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// A stream that moves at most `step` bytes per call, and can be told to
// stop accepting writes after some bytes.
class TrickleStream final : public vst2host::HostObject<IBStream> {
 public:
  TrickleStream(Bytes bytes, int32 step, std::size_t writeLimit = SIZE_MAX)
      : bytes_(std::move(bytes)), step_(step), writeLimit_(writeLimit) {}
  tresult KAPI read(void* buffer, int32 n, int32* done) override {
    const int32 count = static_cast<int32>(std::min<std::size_t>({static_cast<std::size_t>(n),
                                                                  static_cast<std::size_t>(step_),
                                                                  bytes_.size() - position_}));
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(count));
    position_ += static_cast<std::size_t>(count);
    if (done) *done = count;
    return kResultOk;
  }
  tresult KAPI write(void* buffer, int32 n, int32* done) override {
    const std::size_t room = writeLimit_ > bytes_.size() ? writeLimit_ - bytes_.size() : 0;
    const int32 count = static_cast<int32>(std::min<std::size_t>({static_cast<std::size_t>(n),
                                                                  static_cast<std::size_t>(step_), room}));
    const auto* b = static_cast<const unsigned char*>(buffer);
    bytes_.insert(bytes_.end(), b, b + count);
    if (done) *done = count;
    return kResultOk;
  }
  // Seeking and telling fail, as in a host's stream being written.
  tresult KAPI seek(int64, int32, int64*) override { return kNotImplemented; }
  tresult KAPI tell(int64*) override { return kNotImplemented; }
  const Bytes& bytes() const { return bytes_; }
  std::size_t position() const { return position_; }

 private:
  Bytes bytes_;
  std::size_t position_ = 0;
  int32 step_;
  std::size_t writeLimit_;
};

void setGolden(Instance& i) {
  for (ParamID id = 0; id < 6; ++id) i.controller->setParamNormalized(id, kGoldenParameters[id]);
}

std::vector<double> goldenValues() {
  return std::vector<double>(kGoldenParameters.begin(), kGoldenParameters.end());
}

Bytes saved(Instance& i) {
  vst2host::MemoryStream s;
  EXPECT_EQ(i.component->getState(&s), kResultOk);
  return s.bytes();
}

TEST(State, IsTheSharedTwentyFourBytes) {
  Instance i;
  ASSERT_TRUE(i.ok());
  setGolden(i);
  EXPECT_EQ(saved(i), Bytes(kGoldenChunk.begin(), kGoldenChunk.end()));
  // The controller's own state is empty, and anything handed back to it is
  // accepted without a change.
  vst2host::MemoryStream own;
  EXPECT_EQ(i.controller->getControllerState(&own), kResultOk);
  EXPECT_TRUE(own.bytes().empty());
  vst2host::MemoryStream exhausted(Bytes(kGoldenChunk.begin(), kGoldenChunk.end()));
  exhausted.seek(0, kIBSeekEnd, nullptr);
  EXPECT_EQ(i.controller->setControllerState(&exhausted), kResultOk);
  EXPECT_EQ(i.controller->setControllerState(nullptr), kResultOk);
  EXPECT_EQ(i.values(), goldenValues());
}

// Loading through either door (the component's state, or the controller's
// copy of it) lands in the one store that the controller reports.
TEST(State, LoadsThroughTheComponentAndTheControllerAlike) {
  for (bool throughController : {false, true}) {
    Instance i;
    ASSERT_TRUE(i.ok());
    vst2host::MemoryStream s(Bytes(kGoldenChunk.begin(), kGoldenChunk.end()));
    EXPECT_EQ(throughController ? i.controller->setComponentState(&s) : i.component->setState(&s), kResultOk);
    EXPECT_EQ(i.values(), goldenValues()) << throughController;
    EXPECT_EQ(saved(i), Bytes(kGoldenChunk.begin(), kGoldenChunk.end()));
  }
}

// Streams that move a byte at a time, a state inside a larger stream, bytes
// after it, and short or failing streams.
TEST(State, ReadsAndWritesThroughEveryKindOfStream) {
  const Bytes golden(kGoldenChunk.begin(), kGoldenChunk.end());
  {
    Instance i;
    ASSERT_TRUE(i.ok());
    setGolden(i);
    TrickleStream out({}, 1);
    EXPECT_EQ(i.component->getState(&out), kResultOk);
    EXPECT_EQ(out.bytes(), golden);
    TrickleStream full({}, 5, 23);
    EXPECT_EQ(i.component->getState(&full), kResultFalse) << "a stream that takes only 23 bytes";
    // A state inside a container: written from where the stream stands.
    vst2host::MemoryStream container(Bytes{'h', 'e', 'a', 'd'});
    container.seek(0, kIBSeekEnd, nullptr);
    EXPECT_EQ(i.component->getState(&container), kResultOk);
    EXPECT_EQ(Bytes(container.bytes().begin() + 4, container.bytes().end()), golden);
    EXPECT_EQ(i.component->getState(nullptr), kInvalidArgument);
  }
  {
    Instance i;
    ASSERT_TRUE(i.ok());
    Bytes framed = {1, 2, 3};
    framed.insert(framed.end(), golden.begin(), golden.end());
    framed.insert(framed.end(), {9, 9});
    vst2host::MemoryStream s(framed);
    s.seek(3, kIBSeekSet, nullptr);
    EXPECT_EQ(i.component->setState(&s), kResultOk);
    EXPECT_EQ(s.position(), 27u) << "reads its 24 bytes and leaves the rest";
    EXPECT_EQ(i.values(), goldenValues());
  }
  {
    Instance i;
    ASSERT_TRUE(i.ok());
    TrickleStream trickle(golden, 1);
    EXPECT_EQ(i.component->setState(&trickle), kResultOk);
    EXPECT_EQ(i.values(), goldenValues());
  }
  {
    Instance i;
    ASSERT_TRUE(i.ok());
    const std::vector<double> defaults = i.values();
    for (std::size_t size : {0u, 1u, 23u}) {
      vst2host::MemoryStream s(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(size)));
      EXPECT_EQ(i.component->setState(&s), kResultFalse) << size;
      vst2host::MemoryStream t(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(size)));
      EXPECT_EQ(i.controller->setComponentState(&t), kResultFalse) << size;
      EXPECT_EQ(i.values(), defaults) << "a short state changes nothing";
    }
    EXPECT_EQ(i.component->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(i.controller->setComponentState(nullptr), kInvalidArgument);
  }
}

// Out-of-range and NaN values in a state come back clamped, as in the
// other formats.
TEST(State, LoadedValuesAreClamped) {
  Instance i;
  ASSERT_TRUE(i.ok());
  Bytes block(kGoldenChunk.begin(), kGoldenChunk.end());
  const unsigned char onePointFive[4] = {0x00, 0x00, 0xc0, 0x3f}, minusTwo[4] = {0x00, 0x00, 0x00, 0xc0},
                      nan[4] = {0x00, 0x00, 0xc0, 0x7f};
  std::memcpy(&block[4], onePointFive, 4);
  std::memcpy(&block[16], minusTwo, 4);
  std::memcpy(&block[20], nan, 4);
  vst2host::MemoryStream s(block);
  EXPECT_EQ(i.component->setState(&s), kResultOk);
  const std::vector<double> v = i.values();
  EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(v[4], 0.0);
  EXPECT_EQ(v[5], 0.0);
  EXPECT_EQ(v[0], static_cast<double>(kGoldenParameters[0]));
}

std::string exchangeDir() { return pathSeenByThisProgram(KELDARRO_STATE_EXCHANGE_DIR); }

// Each build of each format leaves its saved state in one folder; this one
// leaves its own and loads every other one there (the VST 2 binaries', the
// other formats', the other VST 3 builds'), which must all be the same
// state.
TEST(State, StatesSavedByTheOtherBuildsAndFormatsLoadUnchanged) {
  const std::string me = std::string("Keldarro.vst3-") + vst2host::vst3ArchitectureFolder();
  Instance i;
  ASSERT_TRUE(i.ok());
  setGolden(i);
  const Bytes mine = saved(i);
  ASSERT_TRUE(leaveState(exchangeDir(), me + ".chunk", mine));
  int loaded = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(exchangeDir(), error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".chunk" || name == me + ".chunk") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes theirs{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Instance fresh;
    vst2host::MemoryStream s(theirs);
    EXPECT_EQ(fresh.component->setState(&s), kResultOk) << name;
    EXPECT_EQ(fresh.values(), goldenValues()) << "state saved by " << name;
    EXPECT_EQ(saved(fresh), mine) << "state saved by " << name;
    ++loaded;
  }
  std::cout << "[ exchange ] " << me << " loaded the states of " << loaded << " other builds\n";
}

}  // namespace
}  // namespace keldarro::testing
