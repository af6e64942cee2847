/*
 * Runs a VST 3 effect through its component, controller and processor interfaces. Construction
 * picks a class from the module, creates and links the objects, then reads channel counts and
 * settable parameters; a failure on the way releases what was built. Callers name a parameter by
 * its position in that list, and `ids_` turns the position into the plug-in's own ID. A value set
 * between blocks reaches the controller at once but waits in `pending_` for the next block to
 * carry it to the processor. Processing runs between start and stop, and teardown stops an effect
 * still running.
 */
#include "vst3_effect.h"

#include <cstring>

#include "host_error.h"

namespace vst2host {

using namespace vst3;

namespace {

// UTF-16 of at most `units` units, NUL-terminated or not, as UTF-8.
std::string utf8Of(const char16* text, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units && text[i] != 0; ++i) {
    uint32_t c = text[i];
    // A high surrogate joins the low one after it, and the bound on `i + 1` keeps the look ahead
    // inside the field. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the last
    // branch writes as F0 9F 98 80. The extra step of `i` skips the second unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The array's size is deduced from the field, so text that fills it without a closing NUL is still
// read only to its end.
template <std::size_t N>
std::string textOf(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A successful queryInterface adds a reference, which the caller owns and must release. A null
// object or an unsupported interface gives null, with nothing to release.
template <typename Interface>
Interface* query(FUnknown* object) {
  void* found = nullptr;
  if (object == nullptr || object->queryInterface(Interface::iid().data(), &found) != kResultOk) return nullptr;
  return static_cast<Interface*>(found);
}

}  // namespace

// A destructor does not run for an object whose constructor throws, so the catch block releases
// whatever was created up to then. findClass stays outside it because it creates no objects.
Vst3Effect::Vst3Effect(const std::string& location)
    : location_(location), module_(std::make_unique<Vst3Module>(location)) {
  findClass();
  try {
    createObjects();
    readBusesAndParameters();
  } catch (...) {
    releaseObjects();
    throw;
  }
}

// The first class a host can load as an effect; its name and vendor.
void Vst3Effect::findClass() {
  IPluginFactory* factory = module_->factory();
  PFactoryInfo factoryInfo{};
  // The factory's vendor is the fallback. The class's own vendor replaces it below when the
  // factory offers the extended class information and that field is not empty.
  if (factory->getFactoryInfo(&factoryInfo) == kResultOk) vendor_ = textOf(factoryInfo.vendor);
  const int32 count = factory->countClasses();
  for (int32 i = 0; i < count; ++i) {
    PClassInfo info{};
    if (factory->getClassInfo(i, &info) != kResultOk || textOf(info.category) != kAudioModuleClass) continue;
    std::memcpy(classId_, info.cid, sizeof classId_);
    name_ = textOf(info.name);
    PClassInfo2 info2{};
    if (module_->factory2() != nullptr && module_->factory2()->getClassInfo2(i, &info2) == kResultOk &&
        info2.vendor[0] != '\0')
      vendor_ = textOf(info2.vendor);
    return;
  }
  throw HostError(module_->binaryPath() + " holds no audio effect class");
}

// The component, then its controller: the same object when it answers for
// one, else the class it names; the two connected when both can be.
void Vst3Effect::createObjects() {
  const std::string& path = module_->binaryPath();
  void* object = nullptr;
  const char* cid = reinterpret_cast<const char*>(classId_);
  if (module_->factory()->createInstance(cid, kIidIComponent.data(), &object) != kResultOk || object == nullptr)
    throw HostError(path + ": the effect class cannot be created");
  component_ = static_cast<IComponent*>(object);
  if (component_->initialize(&context_) != kResultOk) {
    // Released and cleared here so that releaseObjects does not call `terminate` on a component
    // that never initialized. The controller below is treated the same way.
    component_->release();
    component_ = nullptr;
    throw HostError(path + ": the effect does not initialize");
  }
  controller_ = query<IEditController>(component_);
  if (controller_ == nullptr) {
    char controllerId[16] = {};
    if (component_->getControllerClassId(controllerId) == kResultOk &&
        module_->factory()->createInstance(controllerId, kIidIEditController.data(), &object) == kResultOk &&
        object != nullptr) {
      controller_ = static_cast<IEditController*>(object);
      // Remembers that the controller is an object of its own. It then needs its own `terminate`,
      // a connection to the component and a copy of the component's state, none of which apply
      // when one object plays both parts.
      separateController_ = true;
      if (controller_->initialize(&context_) != kResultOk) {
        controller_->release();
        controller_ = nullptr;
      }
    }
  }
  if (controller_ == nullptr) throw HostError(path + ": the effect has no edit controller");
  if (separateController_) {
    componentConnection_ = query<IConnectionPoint>(component_);
    controllerConnection_ = query<IConnectionPoint>(controller_);
    if (componentConnection_ != nullptr && controllerConnection_ != nullptr) {
      // Each side is given the other, since a connection point only learns its own peer.
      componentConnection_->connect(controllerConnection_);
      controllerConnection_->connect(componentConnection_);
    }
  }
  controller_->setComponentHandler(&handler_);
  processor_ = query<IAudioProcessor>(component_);
  if (processor_ == nullptr) throw HostError(path + ": the effect has no audio processor");
  // Required even of an effect that will run in double precision, which canProcess asks about
  // separately.
  if (processor_->canProcessSampleSize(kSample32) != kResultOk)
    throw HostError(path + ": the effect cannot process 32-bit samples");
  if (separateController_) {
    // The component writes its state and a separate controller reads it back, so both start from
    // the same values. Without the rewind the controller would begin reading at the end of the
    // stream.
    MemoryStream state;
    if (component_->getState(&state) == kResultOk) {
      state.rewind();
      controller_->setComponentState(&state);
    }
  }
}

// The main audio buses' channels, and every parameter a user may set.
void Vst3Effect::readBusesAndParameters() {
  SpeakerArrangement stereo = kArrangementStereo, stereoOut = kArrangementStereo;
  for (BusDirection dir : {kInput, kOutput}) {
    const int32 buses = component_->getBusCount(kAudio, dir);
    BusInfo info{};
    // Takes the first main bus in each direction and passes over auxiliary ones, so side-chain
    // channels are not counted.
    for (int32 i = 0; i < buses; ++i)
      if (component_->getBusInfo(kAudio, dir, i, &info) == kResultOk && info.busType == kMain) {
        (dir == kInput ? inputs_ : outputs_) = info.channelCount;
        break;
      }
  }
  // Only a stereo in, stereo out effect is asked for an arrangement. The answer is not examined,
  // and the channel counts stay as read from the buses.
  if (inputs_ == 2 && outputs_ == 2) processor_->setBusArrangements(&stereo, 1, &stereoOut, 1);
  const int32 count = controller_->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    if (controller_->getParameterInfo(i, &info) != kResultOk) continue;
    // Skipped parameters make list positions differ from the controller's indices. If IDs 10, 20
    // and 30 exist and 10 is hidden, position 0 means ID 20 and its key is "20".
    if ((info.flags & (kIsReadOnly | kIsHidden)) != 0) continue;
    EffectParameter parameter;
    parameter.key = std::to_string(info.id);
    parameter.name = utf8Of(info.title, 128);
    parameter.unit = utf8Of(info.units, 128);
    parameter.defaultValue = info.defaultNormalizedValue;
    parameters_.push_back(parameter);
    // Grows in step with `parameters_`, so one index serves both lists.
    ids_.push_back(info.id);
  }
}

Vst3Effect::~Vst3Effect() { releaseObjects(); }

// In the order hosts tear down: processing off, the processor's reference,
// the connection, the handler, the controller, the component.
void Vst3Effect::releaseObjects() {
  if (running_) stop();
  if (processor_ != nullptr) processor_->release();
  if (componentConnection_ != nullptr && controllerConnection_ != nullptr) {
    componentConnection_->disconnect(controllerConnection_);
    controllerConnection_->disconnect(componentConnection_);
  }
  if (componentConnection_ != nullptr) componentConnection_->release();
  if (controllerConnection_ != nullptr) controllerConnection_->release();
  if (controller_ != nullptr) {
    controller_->setComponentHandler(nullptr);
    // An object that is also the component is terminated once, through the component below. Its
    // reference as a controller is still released here.
    if (separateController_) controller_->terminate();
    controller_->release();
  }
  if (component_ != nullptr) {
    component_->terminate();
    component_->release();
  }
  processor_ = nullptr;
  controller_ = nullptr;
  component_ = nullptr;
  componentConnection_ = controllerConnection_ = nullptr;
}

bool Vst3Effect::canProcess(SamplePrecision precision) {
  return processor_->canProcessSampleSize(precision == SamplePrecision::Double ? kSample64 : kSample32) ==
         kResultOk;
}

// A position outside the list makes `at` throw std::out_of_range, here and in the other methods
// that look up an ID.
double Vst3Effect::parameter(int index) { return controller_->getParamNormalized(ids_.at(index)); }

// Shows the controller's current value, and gives an empty string when the controller cannot
// format it.
std::string Vst3Effect::parameterDisplay(int index) {
  const ParamID id = ids_.at(index);
  String128 text = {};
  if (controller_->getParamStringByValue(id, controller_->getParamNormalized(id), text) != kResultOk) return {};
  return utf8Of(text, 128);
}

// Told to the controller now, and to the processor as a point at the start
// of the next block.
void Vst3Effect::setParameter(int index, double value) {
  const ParamID id = ids_.at(index);
  controller_->setParamNormalized(id, value);
  if (!pending_.add(id, 0, value)) throw HostError("too many parameter changes before one block");
}

// VST 3 wants buses and setup settled while the component is inactive, then activation, then
// processing switched on. `running_` is set last, so after a failure on the way `stop` has nothing
// to do.
void Vst3Effect::start(double sampleRate, int maxFrames, SamplePrecision precision) {
  for (BusDirection dir : {kInput, kOutput})
    for (int32 i = 0; i < component_->getBusCount(kAudio, dir); ++i) component_->activateBus(kAudio, dir, i, 1);
  ProcessSetup setup{kOffline, precision == SamplePrecision::Double ? kSample64 : kSample32, maxFrames, sampleRate};
  if (processor_->setupProcessing(&setup) != kResultOk)
    throw HostError(module_->binaryPath() + ": the effect refuses to process at this rate and block size");
  if (component_->setActive(1) != kResultOk) throw HostError(module_->binaryPath() + ": the effect does not start");
  processor_->setProcessing(1);
  precision_ = precision;
  running_ = true;
}

// Undoes `start` in reverse order. The early return makes a repeated call harmless.
void Vst3Effect::stop() {
  if (!running_) return;
  processor_->setProcessing(0);
  component_->setActive(0);
  running_ = false;
}

void Vst3Effect::process(const float* const* inputs, float* const* outputs, int frames,
                         const ParameterChange* changes, std::size_t changeCount) {
  processBlock(inputs, outputs, frames, changes, changeCount);
}

void Vst3Effect::process(const double* const* inputs, double* const* outputs, int frames,
                         const ParameterChange* changes, std::size_t changeCount) {
  processBlock(inputs, outputs, frames, changes, changeCount);
}

// The values set since the last block come first, at frame 0, then the
// block's own changes at their frames.
template <typename Sample>
void Vst3Effect::processBlock(const Sample* const* inputs, Sample* const* outputs, int frames,
                              const ParameterChange* changes, std::size_t changeCount) {
  // A parameter set to 0.2 before the block and changed to 0.8 at frame 64 goes in as 0.2 at frame
  // 0, then 0.8 at frame 64. Clearing `pending_` afterwards keeps the 0.2 from being sent again
  // with the next block.
  changes_.clear();
  for (int32 q = 0; q < pending_.getParameterCount(); ++q) {
    IParamValueQueue* queue = pending_.getParameterData(q);
    for (int32 p = 0; p < queue->getPointCount(); ++p) {
      int32 offset = 0;
      ParamValue value = 0.0;
      queue->getPoint(p, &offset, &value);
      changes_.add(queue->getParameterId(), offset, value);
    }
  }
  pending_.clear();
  for (std::size_t i = 0; i < changeCount; ++i)
    if (!changes_.add(ids_.at(static_cast<std::size_t>(changes[i].index)), changes[i].frame, changes[i].value))
      throw HostError("too many parameter changes in one block");

  AudioBusBuffers in{};
  AudioBusBuffers out{};
  in.numChannels = inputs_;
  out.numChannels = outputs_;
  // The VST 3 buffer fields take pointers to non-const samples, hence the casts. The sample size
  // reported below follows from the overload called, so callers must use the one that matches the
  // precision given to `start`.
  if constexpr (sizeof(Sample) == sizeof(float)) {
    in.channelBuffers32 = const_cast<float**>(inputs);
    out.channelBuffers32 = const_cast<float**>(outputs);
  } else {
    in.channelBuffers64 = const_cast<double**>(inputs);
    out.channelBuffers64 = const_cast<double**>(outputs);
  }
  ProcessData data{};
  data.processMode = kOffline;
  data.symbolicSampleSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
  data.numSamples = frames;
  // Only the main buses are passed. An effect without channels in one direction gets a bus count
  // of 0 and a null pointer there, not a bus with no channels.
  data.numInputs = inputs_ > 0 ? 1 : 0;
  data.numOutputs = outputs_ > 0 ? 1 : 0;
  data.inputs = inputs_ > 0 ? &in : nullptr;
  data.outputs = outputs_ > 0 ? &out : nullptr;
  data.inputParameterChanges = &changes_;
  if (processor_->process(&data) != kResultOk)
    throw HostError(module_->binaryPath() + ": the effect failed to process a block");
  // Values from `pending_` are left out because setParameter already told the controller about
  // them.
  forwardToController(changes, changeCount);
}

// A separate controller learns the values the processor was given.
void Vst3Effect::forwardToController(const ParameterChange* changes, std::size_t changeCount) {
  if (!separateController_) return;
  for (std::size_t i = 0; i < changeCount; ++i)
    controller_->setParamNormalized(ids_.at(static_cast<std::size_t>(changes[i].index)), changes[i].value);
}

// Saves the component's state alone. When the component declines, `bytes` is left as it was.
bool Vst3Effect::saveState(std::vector<unsigned char>& bytes) {
  MemoryStream stream;
  if (component_->getState(&stream) != kResultOk) return false;
  bytes = stream.bytes();
  return true;
}

// The component decides first; if it refuses, the controller is not told and the waiting changes
// stay. On success the controller reads the same bytes from the start, so its values match.
void Vst3Effect::loadState(const std::vector<unsigned char>& bytes) {
  MemoryStream stream(bytes);
  if (component_->setState(&stream) != kResultOk)
    throw HostError(module_->binaryPath() + ": the effect refuses this state");
  stream.rewind();
  controller_->setComponentState(&stream);
  // Values set before the load would otherwise go out with the next block and overwrite what was
  // just loaded.
  pending_.clear();
}

}  // namespace vst2host
