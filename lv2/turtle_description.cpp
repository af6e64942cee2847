#include "turtle_description.h"

#include <charconv>
#include <vector>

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

// One subject's predicate-object pairs, one a line at `indent`, joined by
// Turtle's " ;".
std::string pairs(const std::vector<std::string>& lines, const std::string& indent) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += indent + lines[i] + (i + 1 < lines.size() ? " ;\n" : "\n");
  return out;
}

std::string audioPort(uint32_t index, const AudioPortEntry& port) {
  return pairs({std::string("a lv2:AudioPort , ") + (port.output ? "lv2:OutputPort" : "lv2:InputPort"),
                "lv2:index " + std::to_string(index), "lv2:symbol " + quoted(port.symbol),
                "lv2:name " + quoted(port.name)},
               "        ");
}

// Every parameter has the same range, as in every format.
std::string controlPort(uint32_t index, const ParameterEntry& parameter) {
  return pairs({"a lv2:ControlPort , lv2:InputPort", "lv2:index " + std::to_string(index),
                "lv2:symbol " + quoted(parameter.symbol), "lv2:name " + quoted(parameter.name),
                "lv2:default " + turtleDecimal(parameter.defaultValue),
                "lv2:minimum " + turtleDecimal(kParameterMinimum),
                "lv2:maximum " + turtleDecimal(kParameterMaximum)},
               "        ");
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
  return std::string(kPrefixes) + "\n<" + kPluginUri + ">\n" +
         pairs({"a lv2:Plugin", std::string("lv2:binary <") + kBinaryFile + ">",
                "lv2:minorVersion " + std::to_string(kMinorVersion), "lv2:microVersion " + std::to_string(kMicroVersion),
                std::string("rdfs:seeAlso <") + kDescriptionFile + "> ."},
               "    ");
}

std::string descriptionTurtle() {
  std::string ports = "lv2:port [\n";
  for (uint32_t port = 0; port < kNumPorts; ++port) {
    if (port > 0) ports += "    ] , [\n";
    ports += port < kFirstControlPort ? audioPort(port, kAudioPorts[port])
                                      : controlPort(port, kParameterTable[port - kFirstControlPort]);
  }
  ports += "    ] .";
  const std::string maintainer = "doap:maintainer [\n" +
                                 pairs({"a foaf:Person", std::string("foaf:name ") + quoted(kVendorName)}, "            ") +
                                 "        ]";
  const std::string project =
      "lv2:project [\n" + pairs({"a doap:Project", "doap:name " + quoted(kEffectName), maintainer}, "        ") + "    ]";
  // A character lowpass that saturates: both classes apply. hardRTCapable:
  // run and connect_port allocate, lock and wait for nothing, and take time
  // in proportion to the frames.
  return std::string(kPrefixes) + "\n<" + kPluginUri + ">\n" +
         pairs({"a lv2:Plugin , lv2:LowpassPlugin , lv2:DistortionPlugin", "doap:name " + quoted(kEffectName), project,
                "lv2:optionalFeature lv2:hardRTCapable", ports},
               "    ");
}

}  // namespace keldarro::lv2
