// What the VST 3 object takes from the heap: nothing in the calls a host
// makes on its audio thread or in the parameter calls it makes from any
// thread, and nothing kept over ten thousand create and release cycles.
// This program replaces the global allocation functions to count them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "plugin_factory.h"
#include "vst3_host_objects.h"

namespace {

// allocations only grows and answers whether a stretch of code allocated; held also falls on free
// and answers whether anything was kept. Both are atomic because the replaced operators serve
// every thread of the program.
std::atomic<long> allocations{0};
std::atomic<long> held{0};

// Out of line, so that the compiler does not pair an inlined malloc with a
// delete-expression it sees.
__attribute__((noinline)) void* countedAllocate(std::size_t size) {
  ++allocations;
  ++held;
  // new must return a non-null pointer even for size 0, while malloc(0) may return null, which the
  // caller would take for exhausted memory.
  return std::malloc(size ? size : 1);
}

__attribute__((noinline)) void countedFree(void* p) {
  // Deleting null is legal and matches no allocation, so it must not lower the count.
  if (p) --held;
  std::free(p);
}

}  // namespace

// The plain, array, nothrow and sized forms are replaced together: memory from countedAllocate has
// to end in countedFree, or held drifts and malloc is paired with a foreign free.
void* operator new(std::size_t size) {
  if (void* p = countedAllocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace keldarro::reliability {
namespace {

using namespace vst3;

// A stream over fixed storage, so that the stream itself allocates nothing.
class FixedStream final : public vst2host::HostObject<IBStream> {
 public:
  tresult KAPI read(void* buffer, int32 n, int32* done) override {
    // Reads stop at the written length: with 10 bytes left, a request for 24 copies 10, reports 10
    // and still answers kResultOk.
    const int32 count = std::min(n, length_ - position_);
    std::memcpy(buffer, bytes_ + position_, static_cast<std::size_t>(count));
    position_ += count;
    if (done) *done = count;
    return kResultOk;
  }
  tresult KAPI write(void* buffer, int32 n, int32* done) override {
    // Writes append at length_, whatever the read position is, and are cut at the 64-byte
    // capacity: with 60 bytes stored, a write of 24 stores 4 and reports 4.
    const int32 count = std::min(n, static_cast<int32>(sizeof bytes_) - length_);
    std::memcpy(bytes_ + length_, buffer, static_cast<std::size_t>(count));
    length_ += count;
    if (done) *done = count;
    return kResultOk;
  }
  tresult KAPI seek(int64, int32, int64*) override { return kNotImplemented; }
  tresult KAPI tell(int64*) override { return kNotImplemented; }
  // Moves only the read position; the stored bytes stay.
  void rewind() { position_ = 0; }

 private:
  unsigned char bytes_[64] = {};
  int32 length_ = 0, position_ = 0;
};

// Three counted references to one object; destroy gives them back.
struct Objects {
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
};

// Leaves initialize to the caller, since the host context has to outlive the object.
Objects create(IPluginFactory* factory) {
  PClassInfo info{};
  factory->getClassInfo(0, &info);
  Objects o;
  void* object = nullptr;
  factory->createInstance(reinterpret_cast<const char*>(info.cid), kIidIComponent.data(), &object);
  o.component = static_cast<IComponent*>(object);
  o.component->queryInterface(kIidIAudioProcessor.data(), &object);
  o.processor = static_cast<IAudioProcessor*>(object);
  o.component->queryInterface(kIidIEditController.data(), &object);
  o.controller = static_cast<IEditController*>(object);
  return o;
}

// Returns the count after the last release, which is 0 when no reference was lost or left over.
// The component goes last because terminate is called through it.
uint32 destroy(Objects& o) {
  o.processor->release();
  o.controller->release();
  o.component->terminate();
  return o.component->release();
}

TEST(Vst3Memory, AudioAndParameterCallsAllocateNothing) {
  IPluginFactory* factory = keldarro::moduleFactory();
  Objects o = create(factory);
  vst2host::HostContext context;
  o.component->initialize(&context);
  ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
  o.processor->setupProcessing(&setup);
  std::vector<float> left(4096, 0.25f), right(4096, -0.25f);
  std::vector<double> left64(4096, 0.25), right64(4096, -0.25);
  float* io[2] = {left.data(), right.data()};
  double* io64[2] = {left64.data(), right64.data()};
  auto* changes = new vst2host::ParameterChangeList;  // room fixed in advance
  auto* stream = new FixedStream;
  // Without this, a build in which the replacements are not linked in would count nothing and pass
  // the zero check below for the wrong reason.
  ASSERT_GT(allocations.load(), 0) << "the counting allocation functions are not in use";

  // From here to the comparison after the loop nothing may allocate, the test's own code included.
  // Whatever needs the heap is therefore built above.
  const long before = allocations.load();
  o.component->setActive(1);
  o.processor->setProcessing(1);
  for (int block = 0; block < 50; ++block) {
    changes->clear();
    for (ParamID id = 0; id < 6; ++id) {
      // Block 3 puts its points at 51 and 93 within 244 frames. For every block 17b <= 31b < 1 +
      // 81b, so each parameter's points are in order and inside the block.
      changes->add(id, block * 17 % 4096, 0.1 * id);
      changes->add(id, block * 31 % 4096, 0.05 * id + 0.3);
    }
    // Runs from 1 to 3970 frames, within the 4096 given to setupProcessing and the size of the
    // buffers.
    const int32 frames = 1 + block * 81 % 4096;
    // Every third block has a single output channel. Input and output share the same arrays below,
    // so all blocks run in place.
    AudioBusBuffers in{2, 0, {}}, out{block % 3 == 0 ? 1 : 2, 0, {}};
    ProcessData data{};
    // Odd blocks are 64-bit although the set-up named 32-bit, so both paths are measured without a
    // new set-up inside the counted stretch.
    if (block % 2) {
      in.channelBuffers64 = out.channelBuffers64 = io64;
      data.symbolicSampleSize = kSample64;
    } else {
      in.channelBuffers32 = out.channelBuffers32 = io;
      data.symbolicSampleSize = kSample32;
    }
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;
    ASSERT_EQ(o.processor->process(&data), kResultOk);
    o.controller->setParamNormalized(static_cast<ParamID>(block % 6), 0.5);
    o.controller->getParamNormalized(static_cast<ParamID>(block % 6));
    o.controller->plainParamToNormalized(0, 0.3);
    String128 text;
    o.controller->getParamStringByValue(1, 0.7, text);
    ParamValue parsed = 0;
    o.controller->getParamValueByString(1, text, &parsed);
    o.component->getState(stream);
    stream->rewind();
    o.component->setState(stream);
    // Stopping and restarting between blocks is part of the counted stretch, so a reset on these
    // calls may not allocate either.
    o.processor->setProcessing(0);
    o.processor->setProcessing(1);
  }
  o.processor->setProcessing(0);
  o.component->setActive(0);
  EXPECT_EQ(allocations.load() - before, 0) << "allocations in audio and parameter calls";
  delete stream;
  delete changes;
  // The context lives in this function, so the object has to be gone before the test returns.
  EXPECT_EQ(destroy(o), 0u);
  factory->release();
}

TEST(Vst3Memory, TenThousandCreateReleaseCyclesKeepNothing) {
  IPluginFactory* factory = keldarro::moduleFactory();
  // One full cycle before the baseline, so that memory set up once on first use is not taken for a
  // leak.
  Objects warm = create(factory);
  destroy(warm);
  // Uses held, not allocations: a cycle may allocate as long as it frees everything again.
  const long before = held.load();
  for (int i = 0; i < 10000; ++i) {
    Objects o = create(factory);
    ASSERT_EQ(destroy(o), 0u);
  }
  EXPECT_EQ(held.load(), before);
  factory->release();
}

}  // namespace
}  // namespace keldarro::reliability
