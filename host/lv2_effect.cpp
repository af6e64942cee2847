/*
 * Wraps one lilv plug-in as an Effect. Construction loads the LV2 data, picks the plug-in, sorts
 * its ports into lists and checks its required features, so an unsuitable plug-in is refused
 * before it is instantiated. start creates the instance and connects the control ports to floats
 * held here; process copies audio into buffers, runs the plug-in in pieces between parameter
 * changes and copies the result out; stop frees the instance. Parameter values live outside the
 * instance, so they survive a stop and reach the ports again at the next start.
 */
#include "lv2_effect.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "host_error.h"
#include "lv2_uri_map.h"

namespace vst2host {
namespace {

namespace fs = std::filesystem;

// A lilv node the caller owns, freed with it.
using OwnedNode = std::unique_ptr<LilvNode, decltype(&lilv_node_free)>;
OwnedNode own(LilvNode* node) { return OwnedNode(node, &lilv_node_free); }

// An absent node gives an empty string, so a plug-in that states no author has an empty vendor.
// The node is only read; freeing it stays with its owner.
std::string textOf(const LilvNode* node) {
  const char* text = node != nullptr ? lilv_node_as_string(node) : nullptr;
  return text != nullptr ? text : "";
}

// The characters before the first colon decide: "urn:x" has a scheme, "./my:amp.lv2" has none
// because a slash cannot be part of one. A relative folder name with a colon in it therefore needs
// the leading "./".
bool hasScheme(const std::string& location) {
  const auto colon = location.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  return std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// Features a plug-in may list as required that ask nothing of the host:
// in-place use is one this host never makes, and real-time capability is
// the plug-in's own.
constexpr const char* kNeedNothing[] = {LV2_CORE__inPlaceBroken, LV2_CORE__hardRTCapable};

class Lv2Effect : public Effect {
 public:
  explicit Lv2Effect(const std::string& location) : location_(location), world_(lilv_world_new(), &lilv_world_free) {
    if (world_ == nullptr) throw HostError("cannot start lilv");
    // Both later steps read plugin_, so finding it comes first. If a step throws, the destructor
    // does not run, but no instance exists yet and world_ frees itself.
    plugin_ = find(location);
    describePorts();
    checkFeatures();
  }

  // The instance must go before the members it points into: port values, buffers and the URI map.
  ~Lv2Effect() override { stop(); }

  std::string formatName() const override { return "LV2"; }
  std::string location() const override { return location_; }

  std::string name() override { return textOf(own(lilv_plugin_get_name(plugin_)).get()); }
  std::string vendor() override { return textOf(own(lilv_plugin_get_author_name(plugin_)).get()); }
  int numInputs() override { return static_cast<int>(audioInputs_.size()); }
  int numOutputs() override { return static_cast<int>(audioOutputs_.size()); }
  // LV2 audio is 32-bit only.
  bool canProcess(SamplePrecision precision) override { return precision == SamplePrecision::Single; }

  const std::vector<EffectParameter>& parameters() override { return parameters_; }
  double parameter(int index) override { return controlValue(index); }
  // LV2 has no text for a value.
  std::string parameterDisplay(int) override { return ""; }
  // Stores the value in the parameter's own unit, then updates the float the plug-in reads at its
  // next run. A bad index throws in controlValue before anything is written.
  void setParameter(int index, double value) override {
    controlValue(index) = static_cast<float>(value);
    writePort(static_cast<std::size_t>(index));
  }

  void start(double sampleRate, int maxFrames, SamplePrecision precision) override {
    if (!canProcess(precision)) throw HostError(location_ + ": LV2 plug-ins process 32-bit samples only");
    // The sample rate is fixed when an instance is created, so a second start replaces the
    // instance instead of adjusting it.
    stop();
    if (maxFrames < 1) throw HostError("blocks need at least one frame");
    instance_ = lilv_plugin_instantiate(plugin_, sampleRate, features_.data());
    if (instance_ == nullptr) {
      std::ostringstream rate;
      rate << sampleRate;
      throw HostError(location_ + ": the plug-in refused to start at " + rate.str() + " Hz");
    }
    maxFrames_ = maxFrames;
    // Must be set before the writePort calls below, which multiply rate-scaled values by it.
    sampleRate_ = sampleRate;
    for (auto* ports : {&audioInputs_, &audioOutputs_}) {
      // Sized for the longest block, so process never has to grow them. Their ports are connected
      // there, piece by piece.
      for (AudioPort& port : *ports) port.buffer.assign(static_cast<std::size_t>(maxFrames), 0.0f);
    }
    // Sized before the loop hands out element addresses, because a later reallocation would leave
    // the plug-in reading freed memory. writePort also skips indexes beyond this size.
    portValues_.resize(parameterPorts_.size());
    for (std::size_t i = 0; i < parameterPorts_.size(); ++i) {
      writePort(i);
      lilv_instance_connect_port(instance_, parameterPorts_[i], &portValues_[i]);
    }
    controlOutputValues_.assign(controlOutputPorts_.size(), 0.0f);
    for (std::size_t i = 0; i < controlOutputPorts_.size(); ++i) {
      lilv_instance_connect_port(instance_, controlOutputPorts_[i], &controlOutputValues_[i]);
    }
    // LV2 lets a port marked connectionOptional be connected to null, which tells the plug-in that
    // it is not in use.
    for (uint32_t port : unconnectedPorts_) lilv_instance_connect_port(instance_, port, nullptr);
    lilv_instance_activate(instance_);
  }

  void process(const float* const* inputs, float* const* outputs, int frames, const ParameterChange* changes,
               std::size_t changeCount) override {
    if (instance_ == nullptr) throw HostError("the effect processes only between start and stop");
    if (frames > maxFrames_) throw HostError("a block is longer than the effect was started for");
    // All inputs are copied before any output is written, so the caller may pass the same arrays
    // for both.
    for (std::size_t c = 0; c < audioInputs_.size(); ++c) {
      std::copy(inputs[c], inputs[c] + frames, audioInputs_[c].buffer.begin());
    }
    // A control input is fixed for the length of a run, so the block is run
    // in pieces cut at the frames where values change.
    std::size_t next = 0;
    int done = 0;
    // With 512 frames and changes at 0, 100 and 600, the first is applied at once, frames 0 to 99
    // run, the second is applied and frames 100 to 511 run. The change at 600 lies past the block
    // and is applied after the loop, so it holds from the next block on. Changes must be sorted by
    // frame, since only the next one is looked at.
    while (done < frames) {
      while (next < changeCount && changes[next].frame <= done) apply(changes[next++]);
      const int end = next < changeCount ? std::min(changes[next].frame, frames) : frames;
      for (auto* ports : {&audioInputs_, &audioOutputs_}) {
        // A run starts reading and writing at the connected address, so each piece needs its ports
        // moved on by the frames already done.
        for (AudioPort& port : *ports) lilv_instance_connect_port(instance_, port.index, port.buffer.data() + done);
      }
      lilv_instance_run(instance_, static_cast<uint32_t>(end - done));
      done = end;
    }
    while (next < changeCount) apply(changes[next++]);
    for (std::size_t c = 0; c < audioOutputs_.size(); ++c) {
      std::copy(audioOutputs_[c].buffer.begin(), audioOutputs_[c].buffer.begin() + frames, outputs[c]);
    }
  }

  void process(const double* const*, double* const*, int, const ParameterChange*, std::size_t) override {
    throw HostError(location_ + ": LV2 plug-ins process 32-bit samples only");
  }

  void stop() override {
    if (instance_ == nullptr) return;
    // LV2 requires an activated instance to be deactivated before it is freed. Clearing the
    // pointer afterwards makes repeated stops harmless and lets process tell that nothing is
    // running.
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
    instance_ = nullptr;
  }

  // Hosts save an LV2 plug-in's control inputs themselves; the state
  // extension's dictionary is not read here.
  bool saveState(std::vector<unsigned char>&) override { return false; }
  void loadState(const std::vector<unsigned char>&) override {
    throw HostError(location_ + ": LV2 plug-ins take their settings as parameter values, not as state bytes");
  }

 private:
  // index is the plug-in's port number, not the channel. With a control port at 0 and audio inputs
  // at 1 and 2, channel 0 has index 1.
  struct AudioPort {
    uint32_t index;
    std::vector<float> buffer;
  };

  LilvWorld* world() const { return world_.get(); }

  // A URI does not say where its bundle is, so everything on the search path is loaded first; a
  // folder needs only its own bundle.
  const LilvPlugin* find(const std::string& location) {
    if (!hasScheme(location)) return findInBundle(location);
    lilv_world_load_all(world());
    OwnedNode uri = own(lilv_new_uri(world(), location.c_str()));
    const LilvPlugin* plugin = uri ? lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world()), uri.get()) : nullptr;
    if (plugin == nullptr) throw HostError(location + ": no LV2 plug-in has this URI (searched LV2_PATH or lilv's default)");
    return plugin;
  }

  const LilvPlugin* findInBundle(const std::string& location) {
    std::error_code error;
    const fs::path folder = fs::absolute(location, error);
    if (error || !fs::is_directory(folder)) throw HostError(location + ": no such LV2 bundle folder");
    // LV2 bundle URIs end in a slash, and the comparison below needs an exact match.
    // "amps/./big.lv2" thus becomes the absolute path of amps/big.lv2 with a slash added.
    std::string path = folder.lexically_normal().string();
    if (path.back() != '/') path += '/';
    OwnedNode bundle = own(lilv_new_file_uri(world(), nullptr, path.c_str()));
    lilv_world_load_bundle(world(), bundle.get());
    std::vector<const LilvPlugin*> found;
    const LilvPlugins* all = lilv_world_get_all_plugins(world());
    LILV_FOREACH(plugins, i, all) {
      const LilvPlugin* plugin = lilv_plugins_get(all, i);
      if (lilv_node_equals(lilv_plugin_get_bundle_uri(plugin), bundle.get())) found.push_back(plugin);
    }
    if (found.empty()) throw HostError(location + ": the bundle describes no LV2 plug-in");
    if (found.size() > 1) {
      std::string uris;
      for (const LilvPlugin* plugin : found) uris += " " + textOf(lilv_plugin_get_uri(plugin));
      throw HostError(location + ": the bundle holds " + std::to_string(found.size()) +
                      " plug-ins; name one by its URI:" + uris);
    }
    // The plug-in belongs to world_, so the pointer is valid for as long as that lives and is not
    // freed here.
    return found.front();
  }

  void describePorts() {
    const auto uri = [this](const char* text) { return own(lilv_new_uri(world(), text)); };
    const OwnedNode audio = uri(LV2_CORE__AudioPort), control = uri(LV2_CORE__ControlPort),
                    input = uri(LV2_CORE__InputPort), output = uri(LV2_CORE__OutputPort),
                    optional = uri(LV2_CORE__connectionOptional), perRate = uri(LV2_CORE__sampleRate);
    const uint32_t count = lilv_plugin_get_num_ports(plugin_);
    std::vector<float> minimum(count), maximum(count), defaults(count);
    // lilv writes NaN for each value the plug-in does not state, which the fallbacks below test
    // for.
    lilv_plugin_get_port_ranges_float(plugin_, minimum.data(), maximum.data(), defaults.data());
    for (uint32_t index = 0; index < count; ++index) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, index);
      const bool isInput = lilv_port_is_a(plugin_, port, input.get());
      const bool isOutput = lilv_port_is_a(plugin_, port, output.get());
      if (lilv_port_is_a(plugin_, port, audio.get()) && (isInput || isOutput)) {
        (isInput ? audioInputs_ : audioOutputs_).push_back({index, {}});
      } else if (lilv_port_is_a(plugin_, port, control.get()) && isInput) {
        EffectParameter parameter;
        // The symbol node still belongs to lilv, whereas the name node is the caller's to free,
        // hence own on the next line only.
        parameter.key = textOf(lilv_port_get_symbol(plugin_, port));
        parameter.name = textOf(own(lilv_port_get_name(plugin_, port)).get());
        parameter.minimum = std::isnan(minimum[index]) ? 0.0 : minimum[index];
        parameter.maximum = std::isnan(maximum[index]) ? 1.0 : maximum[index];
        // A port that states nothing gets the range 0 to 1 and the default 0; one that states only
        // a minimum of 0.5 also defaults to 0.5.
        parameter.defaultValue = std::isnan(defaults[index]) ? parameter.minimum : defaults[index];
        // Such a port takes hertz, its range and default given as fractions
        // of the rate; the parameter stays a fraction, whatever the rate.
        const bool scaled = lilv_port_has_property(plugin_, port, perRate.get());
        if (scaled) parameter.unit = "x sample rate";
        // These four lists grow together, so one parameter index fits them all. Adding to one
        // without the others would pair values with the wrong ports.
        scaledByRate_.push_back(scaled);
        parameters_.push_back(parameter);
        parameterPorts_.push_back(index);
        parameterValues_.push_back(static_cast<float>(parameter.defaultValue));
      } else if (lilv_port_is_a(plugin_, port, control.get()) && isOutput) {
        // Read by nobody here, but the plug-in writes it.
        controlOutputPorts_.push_back(index);
      } else if (lilv_port_has_property(plugin_, port, optional.get())) {
        // Reached only by ports that are neither usable audio nor control ports. An optional one
        // is left out; a mandatory one makes the plug-in unusable here.
        unconnectedPorts_.push_back(index);
      } else {
        throw HostError(location_ + ": port " + textOf(lilv_port_get_symbol(plugin_, port)) +
                        " is of a kind this host does not connect (only audio and control ports)");
      }
    }
  }

  void checkFeatures() {
    mapFeature_ = {LV2_URID__map, uriMap_.mapFeatureData()};
    unmapFeature_ = {LV2_URID__unmap, uriMap_.unmapFeatureData()};
    // LV2 feature lists end with a null pointer. The entries point at members of this object, so
    // it must not move while they are in use.
    features_ = {&mapFeature_, &unmapFeature_, nullptr};
    LilvNodes* required = lilv_plugin_get_required_features(plugin_);
    std::string missing;
    LILV_FOREACH(nodes, i, required) {
      const std::string feature = textOf(lilv_nodes_get(required, i));
      const bool given = feature == LV2_URID__map || feature == LV2_URID__unmap ||
                         std::find(std::begin(kNeedNothing), std::end(kNeedNothing), feature) != std::end(kNeedNothing);
      // The names are collected so that one message lists everything the plug-in lacks.
      if (!given) missing += " " + feature;
    }
    lilv_nodes_free(required);
    if (!missing.empty()) throw HostError(location_ + ": the plug-in needs features this host lacks:" + missing);
  }

  float& controlValue(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= parameters_.size()) {
      throw HostError(location_ + ": no parameter " + std::to_string(index));
    }
    return parameterValues_[static_cast<std::size_t>(index)];
  }

  void apply(const ParameterChange& change) { setParameter(change.index, change.value); }

  // The value the plug-in reads, once it runs.
  void writePort(std::size_t index) {
    // Before the first start there are no port values yet; start writes them all once the rate is
    // known.
    if (index >= portValues_.size()) return;
    const double value = parameterValues_[index];
    // A scaled parameter of 0.25 at 48000 Hz reaches the plug-in as 12000, while parameter still
    // reports 0.25.
    portValues_[index] = static_cast<float>(scaledByRate_[index] ? value * sampleRate_ : value);
  }

  std::string location_;
  std::unique_ptr<LilvWorld, decltype(&lilv_world_free)> world_;
  const LilvPlugin* plugin_ = nullptr;
  std::vector<AudioPort> audioInputs_, audioOutputs_;
  std::vector<EffectParameter> parameters_;
  // The control inputs, one per parameter, and the control outputs.
  std::vector<uint32_t> parameterPorts_;
  std::vector<float> parameterValues_;
  std::vector<bool> scaledByRate_;
  std::vector<float> portValues_;  // what the ports are connected to
  std::vector<uint32_t> controlOutputPorts_;
  std::vector<float> controlOutputValues_;
  std::vector<uint32_t> unconnectedPorts_;
  Lv2UriMap uriMap_;
  LV2_Feature mapFeature_{}, unmapFeature_{};
  std::vector<const LV2_Feature*> features_;
  // Non-null only between a successful start and the next stop.
  LilvInstance* instance_ = nullptr;
  int maxFrames_ = 0;
  double sampleRate_ = 0.0;
};

}  // namespace

std::unique_ptr<Effect> openLv2Effect(const std::string& location) { return std::make_unique<Lv2Effect>(location); }

}  // namespace vst2host
