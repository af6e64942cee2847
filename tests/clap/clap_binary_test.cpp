// Keldarro's .clap binary as a host meets it: loaded through its entry record
// (natively, and under Wine for the Windows builds), then its descriptor,
// ports, parameters and texts, activation, processing of both widths with
// events anywhere in a block, and its state, against the VST 2 binary of the
// same build where the two must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "clap_test_host.h"
#include "golden_state.h"
#include "plugin_library.h"
#include "recording_host.h"
#include "state_exchange.h"
#include "test_signal.h"

namespace keldarro::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// The plug-in is asked for by this exact text: the creation test below expects an id one letter
// short, or in capitals, to be refused.
constexpr const char* kId = "com.quillfen.keldarro";
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One loaded library serves the whole suite, while each test creates its own instances, so
// parameter values and filter state do not pass from one test to the next.
class ClapBinary : public ::testing::Test {
 protected:
  // A pointer filled here, rather than a static object, loads the binary when the suite starts and
  // unloads it when the suite ends, not during static initialisation and destruction.
  static void SetUpTestSuite() { library_ = new ClapLibrary(KELDARRO_CLAP_PATH); }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so the tests use factory() without
  // checking it for null.
  void SetUp() override { ASSERT_NE(factory(), nullptr) << "cannot load " << KELDARRO_CLAP_PATH; }

  static const clap_plugin_factory_t* factory() { return library_->factory(); }
  // Every instance a test compares with another is seeded alike: the engine
  // draws its dither seeds from rand() when it is created.
  static std::unique_ptr<ClapInstance> create(unsigned seed = 1) {
    std::srand(seed);
    auto instance = std::make_unique<ClapInstance>(factory(), kId);
    // The conditional expression needs std::move: a local named inside it is not moved implicitly,
    // and a unique_ptr cannot be copied. A refused creation comes back as null.
    return instance->plugin() != nullptr ? std::move(instance) : nullptr;
  }

  static ClapLibrary* library_;
};

ClapLibrary* ClapBinary::library_ = nullptr;

// The descriptor's feature list ends with a null pointer and carries no count. Copying into
// strings makes the later comparison go by content and order, not by address.
std::vector<std::string> featuresOf(const clap_plugin_descriptor_t* d) {
  std::vector<std::string> features;
  for (const char* const* f = d->features; *f != nullptr; ++f) features.emplace_back(*f);
  return features;
}

TEST_F(ClapBinary, EntryFactoryAndDescriptor) {
  const clap_plugin_entry_t* entry = library_->entry();
  EXPECT_TRUE(clap_version_is_compatible(entry->clap_version));
  // A wrapper and a host may both initialise the library; it must not mind.
  EXPECT_TRUE(entry->init("elsewhere"));
  // This pairs with the extra init just above. The factory is used again below and by other tests,
  // so this deinit must not shut the library down for its other user.
  entry->deinit();
  // Near misses of the factory id: another version suffix, an empty text and another letter case.
  // The lookup has to compare the whole string exactly.
  for (const char* other : {"clap.preset-discovery-factory/2", "clap.plugin-factory/2", "", "CLAP.PLUGIN-FACTORY"})
    EXPECT_EQ(entry->get_factory(other), nullptr) << other;
  EXPECT_EQ(entry->get_factory(nullptr), nullptr);

  const clap_plugin_factory_t* f = factory();
  ASSERT_EQ(f->get_plugin_count(f), 1u);
  // With a count of 1, index 1 is the first one out of range.
  EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);
  const clap_plugin_descriptor_t* d = f->get_plugin_descriptor(f, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
  EXPECT_STREQ(d->id, kId);
  EXPECT_STREQ(d->name, "Keldarro");
  EXPECT_STREQ(d->vendor, "Quillfen");
  EXPECT_STREQ(d->version, "1.0.0");
  // These texts are only required to be present; an empty string passes.
  for (const char* text : {d->url, d->manual_url, d->support_url, d->description}) EXPECT_NE(text, nullptr);
  EXPECT_EQ(featuresOf(d), (std::vector<std::string>{"audio-effect", "filter", "distortion", "stereo"}));
}

TEST_F(ClapBinary, OnlyCompatibleHostsAskingForKeldarroGetAnInstance) {
  struct Case {
    clap_version_t version;
    const char* id;
    bool created;
  };
  // The first five cases vary the version with the right id, the other four vary the id with a
  // good version, so each refusal has a single cause. A major version of 1 or more is compatible:
  // 2.0.0 is accepted, 0.9.9 is not.
  const Case cases[] = {
      {{1, 0, 0}, kId, true},          {{1, 2, 10}, kId, true},       {{2, 0, 0}, kId, true},
      {{0, 9, 9}, kId, false},         {{0, 0, 0}, kId, false},       {{1, 2, 10}, "com.quillfen.keldarr", false},
      {{1, 2, 10}, "COM.QUILLFEN.KELDARRO", false}, {{1, 2, 10}, "", false}, {{1, 2, 10}, nullptr, false},
  };
  const clap_plugin_factory_t* f = factory();
  for (const Case& c : cases) {
    // Declared before the plug-in is created and destroyed after it, since a plug-in may keep the
    // host pointer for its whole life.
    TestHost host(c.version);
    const clap_plugin_t* p = f->create_plugin(f, &host.record, c.id);
    EXPECT_EQ(p != nullptr, c.created) << c.version.major << "." << c.version.minor << " " << (c.id ? c.id : "null");
    if (p != nullptr) {
      // The same pointer is expected, not merely an equal descriptor.
      EXPECT_EQ(p->desc, f->get_plugin_descriptor(f, 0));
      // This test calls the factory directly, so it owns the instance and must take it through
      // init and destroy itself.
      EXPECT_TRUE(p->init(p));
      p->destroy(p);
    }
  }
  EXPECT_EQ(f->create_plugin(f, nullptr, kId), nullptr);
}

TEST_F(ClapBinary, ExtensionsKeldarroSpeaksAndNoOthers) {
  auto k = create();
  for (const char* id : {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_LATENCY})
    EXPECT_NE(k->plugin()->get_extension(k->plugin(), id), nullptr) << id;
  // The last of these and "clap.params/2" extend ids that are supported or look so; a lookup by
  // prefix would wrongly answer some of them.
  for (const char* id : {"clap.note-ports", "clap.gui", "clap.timer-support", "clap.params/2", "", "clap.state-context/2"})
    EXPECT_EQ(k->plugin()->get_extension(k->plugin(), id), nullptr) << id;
  EXPECT_EQ(k->plugin()->get_extension(k->plugin(), nullptr), nullptr);
  const auto* latency = k->extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
  EXPECT_EQ(latency->get(k->plugin()), 0u);  // asked while inactive, as hosts do
}

TEST_F(ClapBinary, OneStereoInPlacePairTakingBothWidths) {
  auto k = create();
  const clap_plugin_audio_ports_t* ports = k->ports();
  for (bool input : {true, false}) {
    EXPECT_EQ(ports->count(k->plugin(), input), 1u);
    clap_audio_port_info_t info;
    std::memset(&info, 0xCC, sizeof info);  // hosts may pass uninitialised memory
    ASSERT_TRUE(ports->get(k->plugin(), 0, input, &info));
    // The fill above also makes the zeros expected here meaningful: a field the plug-in left
    // unwritten would read 0xCCCCCCCC.
    EXPECT_EQ(info.id, 0u);
    EXPECT_STREQ(info.name, input ? "Input" : "Output");
    // Compared for equality, so an additional flag fails as surely as a missing one. The
    // common-sample-size flag is what entitles the plug-in to refuse a block of mixed widths.
    EXPECT_EQ(info.flags, CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS |
                              CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE);
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    // The pair is named by port id. Both ports have id 0, so each names the other as its in-place
    // partner.
    EXPECT_EQ(info.in_place_pair, 0u);
    EXPECT_FALSE(ports->get(k->plugin(), 1, input, &info));
  }
}

TEST_F(ClapBinary, SixParametersAsTheVst2BuildListsThem) {
  struct Expected {
    const char* name;
    double defaultValue;
  };
  // Drive's default is written 0.1f because the plug-in holds 32-bit values: widened to double it
  // is about 0.1000000015, which is not equal to 0.1, and the checks below are exact.
  const Expected expected[] = {{"Cutoff", 0.5}, {"Over", 0.0},  {"Under", 1.0},
                               {"Meltdwn", 0.0}, {"Drive", 0.1f}, {"Output", 1.0}};
  auto k = create();
  const clap_plugin_params_t* params = k->params();
  // Fatal on a mismatch, because the loop below reads one expected entry for each of six
  // parameters.
  ASSERT_EQ(params->count(k->plugin()), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    clap_param_info_t info;
    std::memset(&info, 0xCC, sizeof info);
    ASSERT_TRUE(params->get_info(k->plugin(), i, &info));
    // Id and index are the same number, which lets the other tests use 0 to 5 directly as ids.
    EXPECT_EQ(info.id, i);
    EXPECT_STREQ(info.name, expected[i].name);
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.flags, CLAP_PARAM_IS_AUTOMATABLE);
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_EQ(info.min_value, 0.0);
    EXPECT_EQ(info.max_value, 1.0);
    EXPECT_EQ(info.default_value, expected[i].defaultValue) << i;
    EXPECT_EQ(k->value(i), expected[i].defaultValue) << i;
  }
  // The first index past the end, then the same number as an id, and then the reserved invalid id
  // must all be refused.
  clap_param_info_t info;
  EXPECT_FALSE(params->get_info(k->plugin(), 6, &info));
  double v = 0.0;
  EXPECT_FALSE(params->get_value(k->plugin(), 6, &v));
  EXPECT_FALSE(params->get_value(k->plugin(), CLAP_INVALID_ID, &v));
}

// Returns the text, or "(refused)" when the plug-in declines, which keeps a refusal apart from an
// empty text. The buffer starts full of X, so characters the plug-in did not terminate would show
// up in the result. The capacity must not exceed the 256 bytes of the buffer.
std::string textOf(const ClapInstance& k, double value, uint32_t capacity = 256, clap_id id = 0) {
  char buffer[256];
  std::memset(buffer, 'X', sizeof buffer);
  if (!k.params()->value_to_text(k.plugin(), id, value, buffer, capacity)) return "(refused)";
  return std::string(buffer);
}

TEST_F(ClapBinary, ValueTextsAreTheVst2DisplaysAndReadBack) {
  auto k = create();
  struct Case {
    double value;
    const char* text;
  };
  // The VST 2 build's display: 8 characters, cut rather than rounded.
  const Case cases[] = {{0.5, "0.500000"}, {0.7, "0.699999"}, {1.0, "1.000000"}, {0.0, "0.000000"},
                        {kInf, "inf"},     {-kInf, "-inf"},   {1e10, "1.00e+10"}};
  // The double nearest 0.7 lies just under it, at about 0.69999999999999996, so cutting after
  // eight characters gives 0.699999 where rounding would give 0.700000.
  for (const Case& c : cases) EXPECT_EQ(textOf(*k, c.value), c.text) << c.value;
  EXPECT_EQ(textOf(*k, 0.25, 4), "0.2");  // cut to the capacity, terminator included
  // A capacity of 1 has room for the terminator alone and still succeeds; a capacity of 0 has not
  // even that and is refused.
  EXPECT_EQ(textOf(*k, 0.25, 1), "");
  EXPECT_EQ(textOf(*k, 0.25, 0), "(refused)");
  EXPECT_EQ(textOf(*k, 0.25, 256, 6), "(refused)");

  const clap_plugin_params_t* params = k->params();
  // The added 0, 1 or 2 times 1e-7 puts digits below the six that are shown: i = 1 gives
  // 0.0010001, displayed as 0.001000. What must survive is the text, not the value. As the display
  // cuts, a value read back a hair too low would show one step less.
  for (int i = 0; i <= 1000; ++i) {
    const double value = i / 1000.0 + (i % 3) * 1e-7;
    const std::string text = textOf(*k, value);
    double back = -1.0;
    // The text was made for parameter 0 and is read back through parameter 3, so both must use the
    // same format.
    ASSERT_TRUE(params->text_to_value(k->plugin(), 3, text.c_str(), &back)) << text;
    ASSERT_EQ(textOf(*k, back), text) << value;
  }
  double back = -1.0;
  // Spaces around the number are allowed, but the rest of the text must be a number in full: a
  // unit after it or a decimal comma is refused below.
  EXPECT_TRUE(params->text_to_value(k->plugin(), 0, " 0.25 ", &back));
  EXPECT_EQ(back, 0.25);
  for (const char* junk : {"", "half", "0.5 dB", "nan", "0,5"})
    EXPECT_FALSE(params->text_to_value(k->plugin(), 0, junk, &back)) << junk;
  EXPECT_FALSE(params->text_to_value(k->plugin(), 6, "0.5", &back));
  EXPECT_FALSE(params->text_to_value(k->plugin(), 0, nullptr, &back));
}

// The array of two channel pointers that a process call takes. It points into the buffer and
// copies nothing, so the buffer must outlive it and keep its size.
template <typename Sample>
struct Channels {
  explicit Channels(StereoBuffer<Sample>& b) : pointers{b.channel(0), b.channel(1)} {}
  Sample* pointers[2];
};

// `blocks` calls one after the other on consecutive frames of the test
// signal, processed in place; events[i] goes with blocks[i].
template <typename Sample>
StereoBuffer<Sample> render(ClapInstance& k, const std::vector<uint32_t>& blocks,
                            const std::vector<EventList>& events = {}) {
  uint32_t total = 0;
  for (uint32_t b : blocks) total += b;
  // The signal is made in one piece before it is cut, so two renders with the same total get the
  // same input however their blocks are divided.
  StereoBuffer<Sample> signal = testSignal<Sample>(static_cast<int>(total));
  uint32_t at = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    Sample* channels[2] = {signal.channel(0) + at, signal.channel(1) + at};
    // The events list may be shorter than the list of blocks; blocks beyond its end run without
    // events.
    const clap_process_status status =
        k.process<Sample>(channels, nullptr, blocks[i], i < events.size() ? events[i] : EventList());
    EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(k.lastOutputMask(), 0u);
    at += blocks[i];
  }
  return signal;
}

TEST_F(ClapBinary, RefusedSampleRatesFailTheActivation) {
  // Each rate gets a new instance, so no refusal can depend on an earlier one. NaN is neither
  // below nor above any limit, so a check that only looks for values outside a range would let it
  // pass.
  for (double rate : {999.0, 0.0, -44100.0, 1e8, kNaN, kInf}) {
    auto k = create();
    EXPECT_FALSE(k->activate(rate)) << rate;
  }
  // Nothing of a refused rate stays behind: the instance then runs exactly as
  // one that was only ever offered the good rate.
  auto refusedFirst = create();
  // One refusal comes before any good rate and another after one, so both a first and a later
  // refusal are covered.
  ASSERT_FALSE(refusedFirst->activate(500.0));
  ASSERT_TRUE(refusedFirst->activate(48000.0));
  ASSERT_FALSE(refusedFirst->activate(kNaN));
  ASSERT_TRUE(refusedFirst->activate(48000.0));
  auto plain = create();
  ASSERT_TRUE(plain->activate(48000.0));
  EXPECT_TRUE(render<double>(*refusedFirst, {512}) == render<double>(*plain, {512}));
  // The rate matters: the same instance at another rate sounds different.
  auto other = create();
  ASSERT_TRUE(other->activate(96000.0));
  EXPECT_FALSE(render<double>(*other, {512}) == render<double>(*plain, {512}));
}

// Takes two instances created with the same seed and gives them the same input and events; only
// the buffer layout differs.
template <typename Sample>
void expectInPlaceMatchesSeparate(std::unique_ptr<ClapInstance> a, std::unique_ptr<ClapInstance> b) {
  ASSERT_TRUE(a->activate(44100.0));
  ASSERT_TRUE(b->activate(44100.0));
  StereoBuffer<Sample> inPlace = testSignal<Sample>(300);
  const StereoBuffer<Sample> input = inPlace;
  // The process call takes writable pointers, so it gets this copy, and the untouched original
  // remains to show whether the input was written to.
  StereoBuffer<Sample> copy = input;
  StereoBuffer<Sample> separate(300);
  Channels<Sample> inPlaceChannels(inPlace), inputChannels(copy), outputChannels(separate);
  // Changes in the middle of the block make both layouts go through a cut at frame 100, where the
  // pointers of the second part must have moved on.
  const EventList events = EventList().add(100, 0, 0.2).add(100, 4, 0.5);
  a->process<Sample>(inPlaceChannels.pointers, nullptr, 300, events);
  b->process<Sample>(inputChannels.pointers, outputChannels.pointers, 300, events);
  EXPECT_TRUE(inPlace == separate);
  EXPECT_TRUE(copy == input) << "separate input buffers were written";
  // Rules out an instance that merely passes its input through, which would satisfy both checks
  // above.
  EXPECT_FALSE(inPlace == input);
}

TEST_F(ClapBinary, InPlaceGivesTheSameAsSeparateBuffersInBothWidths) {
  // Each create() seeds rand() itself right before creating, so the two instances match whichever
  // argument is evaluated first.
  expectInPlaceMatchesSeparate<float>(create(), create());
  expectInPlaceMatchesSeparate<double>(create(), create());
}

// A parameter change stamped at frame t sounds from frame t on: the block is
// heard as a host calling with a block of t frames, then one of the rest with
// the change before it. Every offset of a short block, both widths, with two
// changes at the same frame.
template <typename Sample>
void expectEventsLandOnTheirFrames(std::unique_ptr<ClapInstance> (*make)(unsigned)) {
  constexpr uint32_t kBlock = 40;
  // The last offset, 40, is one past the block's final frame 39: such a change must not be lost,
  // but be in force when the second block starts.
  for (uint32_t t = 0; t <= kBlock; ++t) {
    // Both instances need the same seed. The comparison below is exact, and different dither would
    // break it in the 32-bit path.
    auto stamped = make(7);
    auto split = make(7);
    ASSERT_TRUE(stamped->activate(44100.0));
    ASSERT_TRUE(split->activate(44100.0));
    const EventList change = EventList().add(0, 0, 0.125).add(0, 4, 0.6);
    EventList atT;
    atT.add(t, 0, 0.125).add(t, 4, 0.6);
    // With t = 10, the split instance gets calls of 10, 30 and 40 frames, the change going with
    // the second. The trailing full block shows that the change stays in force afterwards.
    const StereoBuffer<Sample> heard = render<Sample>(*stamped, {kBlock, kBlock}, {atT});
    // A call of no frames is not made: the host would not make it either.
    const StereoBuffer<Sample> expected =
        t == 0 ? render<Sample>(*split, {kBlock, kBlock}, {change})
               : (t == kBlock ? render<Sample>(*split, {kBlock, kBlock}, {EventList(), change})
                              : render<Sample>(*split, {t, kBlock - t, kBlock}, {EventList(), change}));
    ASSERT_TRUE(heard == expected) << "change at frame " << t << ", " << sizeof(Sample) * 8 << "-bit";
  }
}

TEST_F(ClapBinary, ParameterEventsLandOnTheFrameTheHostPutThem) {
  // The static create() is protected, so the free template cannot name it and gets its address
  // from here. A default argument does not travel with a function pointer, which is why the
  // template passes a seed explicitly.
  expectEventsLandOnTheirFrames<double>(&ClapBinary::create);
  expectEventsLandOnTheirFrames<float>(&ClapBinary::create);
}

TEST_F(ClapBinary, SeveralEventTimesCutOneBlockIntoThatManyCalls) {
  auto stamped = create();
  auto split = create();
  ASSERT_TRUE(stamped->activate(48000.0));
  ASSERT_TRUE(split->activate(48000.0));
  const EventList events = EventList().add(3, 0, 0.9).add(64, 1, 0.5).add(64, 3, 0.25).add(65, 0, 0.1).add(200, 5, 0.5);
  // Events at frames 3, 64, 65 and 200 cut the 256 frames into 3, 61, 1, 135 and 56. The two at
  // frame 64 share one cut, and the one right after leaves a part of a single frame.
  const StereoBuffer<double> heard = render<double>(*stamped, {256}, {events});
  const StereoBuffer<double> expected = render<double>(
      *split, {3, 61, 1, 135, 56},
      {EventList(), EventList().add(0, 0, 0.9), EventList().add(0, 1, 0.5).add(0, 3, 0.25),
       EventList().add(0, 0, 0.1), EventList().add(0, 5, 0.5)});
  EXPECT_TRUE(heard == expected);
  EXPECT_EQ(stamped->value(3), 0.25);
}

// Changes Keldarro cannot use leave the sound as it is: other event types and
// spaces, unknown ids, NaN, and a parameter event too short to be one.
TEST_F(ClapBinary, EventsThatAreNoUsableChangeAreIgnored) {
  EventList ignored;
  // Id 6 is the first unknown one. The times rise from 5 to 9 through the whole list, as the
  // interface requires events to be sorted.
  ignored.add(5, 6, 0.3).add(6, CLAP_INVALID_ID, 0.3).add(7, 0, kNaN);
  // Its parameter id stays 0, so an event wrongly accepted would move Cutoff to 0.9. This one
  // differs from a usable change only in its event space, 1 instead of the core space.
  clap_event_param_value_t foreign{};
  foreign.header = {sizeof foreign, 8, 1, CLAP_EVENT_PARAM_VALUE, 0};
  foreign.value = 0.9;
  ignored.addRaw(&foreign, sizeof foreign);
  clap_event_param_value_t modulation = foreign;
  modulation.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  modulation.header.type = CLAP_EVENT_PARAM_MOD;
  ignored.addRaw(&modulation, sizeof modulation);
  // Space and type are now right, but the declared size of 24 bytes ends before the value field,
  // so the size has to be checked before the value is read.
  clap_event_param_value_t truncated = modulation;
  truncated.header.type = CLAP_EVENT_PARAM_VALUE;
  truncated.header.size = 24;
  ignored.addRaw(&truncated, 24);
  // A bare header with no note data behind it: its type must turn it away before anything past the
  // header is read.
  clap_event_header_t note{16, 9, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
  ignored.addRaw(&note, sizeof note);

  auto withEvents = create();
  auto without = create();
  ASSERT_TRUE(withEvents->activate(44100.0));
  ASSERT_TRUE(without->activate(44100.0));
  EXPECT_TRUE(render<float>(*withEvents, {128}, {ignored}) == render<float>(*without, {128}));
  // The stored values are compared too, since a change might be stored without being heard in 128
  // frames.
  for (clap_id id = 0; id < 6; ++id) EXPECT_EQ(withEvents->value(id), without->value(id));
}

TEST_F(ClapBinary, InfinitiesAreStoredAsTheVst2BuildStoresThem) {
  auto k = create();
  ASSERT_TRUE(k->activate(44100.0));
  // Changes sent as events are not clamped to the range 0 to 1, unlike values loaded from a state:
  // 2.5 is kept as it is. The largest 32-bit float is about 3.4e38, so 1e300 becomes infinity.
  render<double>(*k, {16}, {EventList().add(0, 1, kInf).add(0, 2, -kInf).add(0, 3, 1e300).add(0, 4, 2.5)});
  EXPECT_EQ(k->value(1), kInf);
  EXPECT_EQ(k->value(2), -kInf);
  EXPECT_EQ(k->value(3), kInf);  // beyond the 32-bit range, as the VST 2 build would hold it
  EXPECT_EQ(k->value(4), 2.5);
}

TEST_F(ClapBinary, BlocksWithoutUsableBuffersAreRefusedButKeepTheirChanges) {
  auto k = create();
  ASSERT_TRUE(k->activate(44100.0));
  StereoBuffer<float> signal = testSignal<float>(64);
  const StereoBuffer<float> original = signal;
  // The first channel is usable and the second is null. Both must be checked before any sample is
  // written, or the first would be altered by a refused block.
  float* oneChannel[2] = {signal.channel(0), nullptr};
  EXPECT_EQ(k->process<float>(oneChannel, nullptr, 64, EventList().add(10, 0, 0.75)), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(signal == original);
  // The change is applied although the block failed; otherwise the parameter would differ from
  // what the host has already sent.
  EXPECT_EQ(k->value(0), 0.75);

  // One side 32-bit, the other 64-bit: the ports require the same width.
  StereoBuffer<double> wide(64);
  Channels<float> narrow(signal);
  Channels<double> wideChannels(wide);
  // Only the 32-bit pointer is set on the input and only the 64-bit one on the output.
  clap_audio_buffer_t in{narrow.pointers, nullptr, 2, 0, 0};
  clap_audio_buffer_t out{nullptr, wideChannels.pointers, 2, 0, 0};
  // The -1 says that no steady time is available. The input event list is null, which the plug-in
  // has to accept here as well.
  clap_process_t p{-1, 64, nullptr, &in, &out, 1, 1, nullptr, discardingOutput()};
  EXPECT_EQ(k->plugin()->process(k->plugin(), &p), CLAP_PROCESS_ERROR);
  // The output is given a usable 32-bit buffer next, so the absent input port is the only reason
  // left to refuse.
  p.audio_inputs_count = 0;
  out = {narrow.pointers, nullptr, 2, 0, 0};
  EXPECT_EQ(k->plugin()->process(k->plugin(), &p), CLAP_PROCESS_ERROR);
  EXPECT_EQ(k->plugin()->process(k->plugin(), nullptr), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(signal == original);
}

TEST_F(ClapBinary, FlushAppliesEveryChangeAtOnceOutsideProcessing) {
  auto k = create();
  const clap_plugin_params_t* params = k->params();
  // Inactive, with no output list, as some hosts call it; times mean nothing.
  params->flush(k->plugin(), EventList().add(900, 0, 0.3).add(5, 5, 0.2).list(), nullptr);
  // The expected value is the 32-bit 0.3 widened to double, since the double sent is narrowed when
  // it is stored.
  EXPECT_EQ(k->value(0), static_cast<double>(0.3f));
  EXPECT_EQ(k->value(5), static_cast<double>(0.2f));
  ASSERT_TRUE(k->activate(44100.0));
  // The temporary EventList lives until the end of the statement, which covers the whole call.
  params->flush(k->plugin(), EventList().add(0, 4, 0.4).list(), discardingOutput());
  EXPECT_EQ(k->value(4), static_cast<double>(0.4f));
  // A null input list has to be accepted as no changes at all.
  params->flush(k->plugin(), nullptr, nullptr);
}

// The engine has no reset in any format: after a host's reset (between
// processing runs, as the interface has it) the sound goes on exactly as if
// none had come, as it does in the VST 2 build across a pause.
TEST_F(ClapBinary, AResetLeavesTheSoundAsItWas) {
  StereoBuffer<float> withReset = testSignal<float>(400);
  StereoBuffer<float> without = withReset;
  // Both signals go through the same steps on a new, equally seeded instance; the address
  // comparison below picks the one that gets the reset.
  for (StereoBuffer<float>* signal : {&withReset, &without}) {
    auto k = create();
    ASSERT_TRUE(k->activate(44100.0));
    float* first[2] = {signal->channel(0), signal->channel(1)};
    // The second call continues at frame 200 of the same buffers, so filter state carried over
    // from the first call affects what it produces.
    float* second[2] = {signal->channel(0) + 200, signal->channel(1) + 200};
    k->process<float>(first, nullptr, 200, EventList().add(0, 0, 0.2).add(0, 4, 0.5));
    if (signal == &withReset) {
      const clap_plugin_t* p = k->plugin();
      p->stop_processing(p);
      p->reset(p);
      p->start_processing(p);
    }
    k->process<float>(second, nullptr, 200);
  }
  EXPECT_TRUE(withReset == without);
}

// ---- state ----

Bytes goldenBytes() { return Bytes(kGoldenChunk.begin(), kGoldenChunk.end()); }

// The 32-bit golden values pass through the events' doubles without loss, so the saved bytes can
// be expected to match the golden ones bit for bit.
EventList goldenChanges() {
  EventList changes;
  for (clap_id i = 0; i < 6; ++i) changes.add(0, i, kGoldenParameters[i]);
  return changes;
}

std::vector<double> valuesOf(const ClapInstance& k) {
  std::vector<double> values;
  for (clap_id i = 0; i < 6; ++i) values.push_back(k.value(i));
  return values;
}

// Floats widened to double, as the plug-in reports them: Cutoff is about 0.3000000119 here, not
// 0.3.
std::vector<double> goldenValues() { return std::vector<double>(kGoldenParameters.begin(), kGoldenParameters.end()); }

TEST_F(ClapBinary, StateIsTheVst2ChunkThroughStreamsOfAnyStep) {
  auto k = create();
  k->params()->flush(k->plugin(), goldenChanges().list(), nullptr);
  // Steps below 24 force the plug-in to continue after a partial transfer: at a step of 5, the
  // block takes transfers of 5, 5, 5, 5 and 4 bytes.
  for (uint64_t step : {1, 5, 24, 4096}) {
    TestStream out({}, step);
    ASSERT_TRUE(k->state()->save(k->plugin(), out.output())) << step;
    EXPECT_EQ(out.bytes(), goldenBytes()) << step;
    // Once all 24 bytes have gone through, the plug-in must stop and not ask for zero more.
    EXPECT_EQ(out.emptyRequests(), 0);

    auto fresh = create();
    Bytes longer = goldenBytes();
    longer.push_back(0x7F);  // what follows the block is not read
    TestStream in(longer, step);
    ASSERT_TRUE(fresh->state()->load(fresh->plugin(), in.input())) << step;
    EXPECT_EQ(valuesOf(*fresh), goldenValues()) << step;
    EXPECT_EQ(in.emptyRequests(), 0);
  }
}

TEST_F(ClapBinary, AShortOrFailingStreamChangesNothingAndFails) {
  auto k = create();
  // All six golden values differ from these defaults, so even one parameter taken from a failed
  // load would show.
  const std::vector<double> before = valuesOf(*k);
  struct Case {
    const char* what;
    Bytes bytes;
    uint64_t failAfter;
    int64_t answer;
  };
  // The whole block must arrive before anything is applied: after 10 bytes Cutoff and Over are
  // complete, yet neither may change. In the last case the stream claims 1000 bytes where at most
  // 12 remain, and adding that up unchecked would run past the block.
  const Case loads[] = {
      {"empty", {}, UINT64_MAX, -1},
      {"23 bytes", Bytes(kGoldenChunk.begin(), kGoldenChunk.end() - 1), UINT64_MAX, -1},
      {"error after 10 bytes", goldenBytes(), 10, -1},
      {"error at once", goldenBytes(), 0, -1},
      {"more than asked", goldenBytes(), 12, 1000},
  };
  for (const Case& c : loads) {
    TestStream in(c.bytes, 4);
    in.failAfter(c.failAfter, c.answer);
    EXPECT_FALSE(k->state()->load(k->plugin(), in.input())) << c.what;
    EXPECT_EQ(valuesOf(*k), before) << c.what;
  }
  // A write that answers 0 makes no progress, so it has to count as a failure like -1; trying
  // again could go on forever.
  for (int64_t answer : {-1, 0}) {
    TestStream out({}, 7);
    out.failAfter(14, answer);
    EXPECT_FALSE(k->state()->save(k->plugin(), out.output())) << answer;
    EXPECT_EQ(out.emptyRequests(), 0);
  }
  // A stream without a read function must be refused before it is called.
  const clap_istream_t noRead{nullptr, nullptr};
  EXPECT_FALSE(k->state()->load(k->plugin(), &noRead));
  EXPECT_FALSE(k->state()->load(k->plugin(), nullptr));
  EXPECT_FALSE(k->state()->save(k->plugin(), nullptr));
}

TEST_F(ClapBinary, LoadedValuesAreClampedAsTheVst2BuildClampsThem) {
  auto k = create();
  Bytes bytes;
  for (float v : {2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  0.5f, 1.0f}) {
    // Writes the float's bits lowest byte first, the order of the chunk whatever the machine: 0.5
    // is 0x3F000000 and becomes 00 00 00 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
  }
  ASSERT_TRUE(k->load(bytes));
  // 2 and infinity come down to 1, -1 rises to 0 and NaN becomes 0, while the two values within
  // the range stay as they are.
  EXPECT_EQ(valuesOf(*k), (std::vector<double>{1.0, 0.0, 0.0, 1.0, 0.5, 1.0}));
}

// The VST 2 binary of this build, in the same process: a state saved by
// either format loads in the other.
TEST_F(ClapBinary, StatesCrossBetweenTheVst2AndTheClapBuild) {
  PluginLibrary vst2(KELDARRO_VST2_PATH);
  VstPluginMainProc main = vst2.entry("VSTPluginMain");
  ASSERT_NE(main, nullptr) << "cannot load " << KELDARRO_VST2_PATH;
  AEffect* e = main(RecordingHost::callback);
  ASSERT_NE(e, nullptr);
  for (VstInt32 i = 0; i < 6; ++i) e->setParameter(e, i, kGoldenParameters[i]);
  // The plug-in sets this pointer to memory of its own, so the bytes are copied below before the
  // instance is used further.
  void* chunk = nullptr;
  const VstIntPtr size = e->dispatcher(e, effGetChunk, 0, 0, &chunk, 0.0f);
  ASSERT_EQ(size, 24);
  const Bytes fromVst2(static_cast<unsigned char*>(chunk), static_cast<unsigned char*>(chunk) + size);

  auto k = create();
  ASSERT_TRUE(k->load(fromVst2));
  EXPECT_EQ(valuesOf(*k), goldenValues());

  auto other = create();
  // Both values are exact in binary and differ from the golden ones the VST 2 instance still
  // holds, so reading them back proves that the chunk replaced them.
  other->params()->flush(other->plugin(), EventList().add(0, 0, 0.875).add(0, 4, 0.0625).list(), nullptr);
  Bytes fromClap = other->save();
  e->dispatcher(e, effSetChunk, 0, static_cast<VstIntPtr>(fromClap.size()), fromClap.data(), 0.0f);
  EXPECT_EQ(e->getParameter(e, 0), 0.875f);
  EXPECT_EQ(e->getParameter(e, 4), 0.0625f);
  // This was 0.6 before the load; 1.0 is the default that the CLAP instance never changed, so the
  // whole chunk was taken over and not just the two changed values.
  EXPECT_EQ(e->getParameter(e, 2), 1.0f);
  // Frees the instance while its library is still loaded; vst2 goes out of scope only afterwards.
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

// Each build leaves its CLAP state where the other builds look, and loads
// those they left, of either format: with the shared golden bytes this shows
// that a state from any binary of any build loads in any other.
TEST_F(ClapBinary, StatesSavedByTheOtherBuildsLoadUnchanged) {
  auto k = create();
  k->params()->flush(k->plugin(), goldenChanges().list(), nullptr);
  const Bytes mine = k->save();
  const std::string me = fileNameOf(KELDARRO_CLAP_PATH);
  const std::string dir = pathSeenByThisProgram(KELDARRO_STATE_EXCHANGE_DIR);
  // Leaves this build's state before looking for the others, so that a build running at the same
  // time can already find it.
  ASSERT_TRUE(leaveState(dir, me + ".chunk", mine));
  int loaded = 0;
  for (const char* other : {"Keldarro.clap", "Keldarro64.clap", "Keldarro32.clap", "Keldarro.so",
                            "Keldarro64.dll", "Keldarro32.dll"}) {
    if (me == other) continue;
    std::ifstream in(dir + "/" + other + ".chunk", std::ios::binary);
    // A build that has not left a state yet is skipped, not failed, as the tests may run in any
    // order or for one build alone.
    if (!in) continue;
    const Bytes theirs{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto fresh = create();
    EXPECT_TRUE(fresh->load(theirs)) << other;
    EXPECT_EQ(valuesOf(*fresh), goldenValues()) << "state saved by " << other;
    // Saving again must give the same bytes, so a state does not drift as it passes between
    // builds.
    EXPECT_EQ(fresh->save(), mine) << "state saved by " << other;
    ++loaded;
  }
  // The count is printed and not checked, because it depends on which other builds have already
  // left a state.
  std::cout << "[ exchange ] " << me << " loaded the states of " << loaded << " other binaries\n";
}

}  // namespace
}  // namespace keldarro::testing
