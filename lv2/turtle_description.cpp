#include "turtle_description.h"

#include <charconv>
#include <cstdio>

#include "port_layout.h"

namespace keldarro::lv2 {
namespace {

constexpr const char* kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";

// A Turtle string literal; the table's texts are plain ASCII, but quotes and
// backslashes would still come out whole.
std::string quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
  return out + "\"";
}

std::string audioPort(uint32_t index, const AudioPortSpec& port) {
  return std::string("        a lv2:AudioPort , ") + (port.output ? "lv2:OutputPort" : "lv2:InputPort") +
         " ;\n        lv2:index " + std::to_string(index) + " ;\n        lv2:symbol " + quoted(port.symbol) +
         " ;\n        lv2:name " + quoted(port.name) + "\n";
}

// Every parameter has the same range, as in every format.
std::string controlPort(uint32_t index, const ParameterSpec& parameter) {
  return "        a lv2:ControlPort , lv2:InputPort ;\n        lv2:index " + std::to_string(index) +
         " ;\n        lv2:symbol " + quoted(parameter.symbol) + " ;\n        lv2:name " + quoted(parameter.name) +
         " ;\n        lv2:default " + turtleDecimal(parameter.defaultValue) +
         " ;\n        lv2:minimum " + turtleDecimal(kParameterMinimum) + " ;\n        lv2:maximum " +
         turtleDecimal(kParameterMaximum) + "\n";
}

}  // namespace

std::string turtleDecimal(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  std::string out(text, end);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string manifestTurtle() {
  return std::string(kPrefixes) + "\n<" + kPluginUri + ">\n    a lv2:Plugin ;\n    lv2:binary <" + kBinaryFile +
         "> ;\n    lv2:minorVersion " + std::to_string(kMinorVersion) + " ;\n    lv2:microVersion " +
         std::to_string(kMicroVersion) + " ;\n    rdfs:seeAlso <" + kDescriptionFile + "> .\n";
}

std::string descriptionTurtle() {
  // A character lowpass that saturates: both classes apply. hardRTCapable:
  // run and connect_port allocate, lock and wait for nothing, and take time
  // in proportion to the frames.
  std::string out = std::string(kPrefixes) + "\n<" + kPluginUri +
                    ">\n    a lv2:Plugin , lv2:LowpassPlugin , lv2:DistortionPlugin ;\n    doap:name " +
                    quoted(kEffectName) +
                    " ;\n    lv2:project [\n        a doap:Project ;\n        doap:name " + quoted(kEffectName) +
                    " ;\n        doap:maintainer [\n            a foaf:Person ;\n            foaf:name " +
                    quoted(kVendorName) +
                    "\n        ]\n    ] ;\n    lv2:optionalFeature lv2:hardRTCapable ;\n    lv2:port [\n";
  for (uint32_t port = 0; port < kNumPorts; ++port) {
    if (port > 0) out += "    ] , [\n";
    out += port < kFirstControlPort ? audioPort(port, kAudioPorts[port])
                                    : controlPort(port, kParameterSpecs[port - kFirstControlPort]);
  }
  return out + "    ] .\n";
}

}  // namespace keldarro::lv2
