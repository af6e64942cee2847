// Keldarro as a VST 3 host sees it: one object that is the processor (the
// component and its audio processing) and the edit controller at once, over
// the format-free core. One object, because the hosts we know look for the
// controller on the component first and, with a separate one, would leave
// it unaware of a restored state; the parameters' one store then serves the
// audio thread and the controller alike.
#pragma once

#include <atomic>

#include "keldarro_core.h"
#include "queue_points.h"
#include "vst3_interfaces.h"

namespace keldarro {

class KeldarroVst3 final : public vst3::IComponent,
                           public vst3::IAudioProcessor,
                           public vst3::IEditController,
                           public vst3::IProcessContextRequirements,
                           private vst3::PointTarget {
 public:
  // Born with one reference, the creator's.
  KeldarroVst3();

  // FUnknown, one implementation for every base.
  vst3::tresult KAPI queryInterface(vst3::TUIDPointer iid, void** obj) override;
  vst3::uint32 KAPI addRef() override;
  vst3::uint32 KAPI release() override;

  // IPluginBase, shared by the component and the controller.
  vst3::tresult KAPI initialize(vst3::FUnknown* context) override;
  vst3::tresult KAPI terminate() override;

  // IComponent.
  vst3::tresult KAPI getControllerClassId(char* classId) override;
  vst3::tresult KAPI setIoMode(vst3::IoMode mode) override;
  vst3::int32 KAPI getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
  vst3::tresult KAPI getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                vst3::BusInfo* bus) override;
  vst3::tresult KAPI getRoutingInfo(vst3::RoutingInfo* inInfo, vst3::RoutingInfo* outInfo) override;
  vst3::tresult KAPI activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                 vst3::TBool state) override;
  vst3::tresult KAPI setActive(vst3::TBool state) override;
  vst3::tresult KAPI setState(vst3::IBStream* state) override;
  vst3::tresult KAPI getState(vst3::IBStream* state) override;

  // IAudioProcessor.
  vst3::tresult KAPI setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                        vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
  vst3::tresult KAPI getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                       vst3::SpeakerArrangement* arr) override;
  vst3::tresult KAPI canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
  vst3::uint32 KAPI getLatencySamples() override;
  vst3::tresult KAPI setupProcessing(vst3::ProcessSetup* setup) override;
  vst3::tresult KAPI setProcessing(vst3::TBool state) override;
  vst3::tresult KAPI process(vst3::ProcessData* data) override;
  vst3::uint32 KAPI getTailSamples() override;

  // IProcessContextRequirements: nothing of the host's context is needed.
  vst3::uint32 KAPI getProcessContextRequirements() override;

  // IEditController.
  vst3::tresult KAPI setComponentState(vst3::IBStream* state) override;
  vst3::tresult KAPI setControllerState(vst3::IBStream* state) override;
  vst3::tresult KAPI getControllerState(vst3::IBStream* state) override;
  vst3::int32 KAPI getParameterCount() override;
  vst3::tresult KAPI getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo* info) override;
  vst3::tresult KAPI getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                           vst3::char16* string) override;
  vst3::tresult KAPI getParamValueByString(vst3::ParamID id, vst3::char16* string,
                                           vst3::ParamValue* valueNormalized) override;
  vst3::ParamValue KAPI normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
  vst3::ParamValue KAPI plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
  vst3::ParamValue KAPI getParamNormalized(vst3::ParamID id) override;
  vst3::tresult KAPI setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult KAPI setComponentHandler(vst3::IComponentHandler* handler) override;
  vst3::IPlugView* KAPI createView(vst3::FIDString name) override;

  // The core, for inspection (tests).
  const KeldarroCore& core() const { return core_; }

  // Frames of the substitutes for channels a host leaves out.
  static constexpr vst3::int32 kSubstituteFrames = 1024;

 private:
  ~KeldarroVst3();

  void applyPoint(vst3::int32 parameterIndex, vst3::ParamValue value) override;
  // One piece of a block, from `offset` on, `frames` long.
  void processPiece(const vst3::ProcessData& data, vst3::int32 offset, vst3::int32 frames);
  template <typename Sample>
  void processChannels(Sample* const* inputs, vst3::int32 numInputs, Sample* const* outputs,
                       vst3::int32 numOutputs, vst3::int32 offset, vst3::int32 frames);
  vst3::tresult loadState(vst3::IBStream* state);

  std::atomic<vst3::uint32> references_{1};
  KeldarroCore core_;
  vst3::IComponentHandler* handler_ = nullptr;

  // Silence for missing inputs, and where missing outputs go.
  float silence32_[kSubstituteFrames] = {};
  double silence64_[kSubstituteFrames] = {};
  float discard32_[2][kSubstituteFrames] = {};
  double discard64_[2][kSubstituteFrames] = {};
};

}  // namespace keldarro
