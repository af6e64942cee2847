/*
 * Opens the plug-in named on the command line and prints its identity, channels and parameters as
 * text or JSON. A VST 2 effect is first described in a PluginInfo record, which printText or
 * printJson lays out; other formats are queried through the Effect interface while printing. The
 * text printers measure the parameter cells before printing a row, so that the columns line up.
 * The JSON printers build the whole document in a JsonWriter and write it out at the end.
 */
#include "info_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "json_writer.h"
#include "open_effect.h"
#include "plugin_argument.h"
#include "plugin_info.h"
#include "plugin_instance.h"
#include "vst2_effect.h"

namespace vst2host {
namespace {

// The separator goes in front of a word once there is text, so none trails; an empty list gives
// "(none)" instead of a blank field.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text.empty() ? "(none)" : text;
}

// Columns are counted in characters, not bytes: labels such as "°C" are UTF-8.
std::size_t textWidth(const std::string& text) {
  std::size_t width = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "°C" takes three bytes,
  // C2 B0 43, and counts as 2.
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return width;
}

std::string padded(const std::string& text, std::size_t width) {
  // The min keeps the unsigned subtraction from wrapping: text wider than the column is returned
  // whole, with no padding.
  return text + std::string(width - std::min(width, textWidth(text)), ' ');
}

std::string fixed(float value) {
  // Just enough for the largest finite float: a sign, 39 digits, the point, 6 decimals and the
  // final zero make 48.
  char text[48];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
  return text;
}

void printText(const std::string& path, const PluginInfo& info) {
  std::printf("%s\n", path.c_str());
  auto line = [](const char* label, const std::string& value) { std::printf("  %-16s %s\n", label, value.c_str()); };
  line("effect name", info.effectName);
  line("vendor", info.vendor);
  line("product", info.product);
  line("vendor version", std::to_string(info.vendorVersion));
  line("unique ID", "'" + fourCharText(info.uniqueId) + "' (" + std::to_string(info.uniqueId) + ")");
  line("plug-in version", std::to_string(info.version));
  line("VST version", std::to_string(info.vstVersion));
  line("category", categoryName(info.category) + " (" + std::to_string(info.category) + ")");
  line("inputs", std::to_string(info.numInputs));
  line("outputs", std::to_string(info.numOutputs));
  line("flags", joined(flagNames(info.flags)));
  line("initial delay", std::to_string(info.initialDelay) + " samples");
  line("programs", std::to_string(info.numPrograms));
  line("parameters", std::to_string(info.parameters.size()));
  if (info.parameters.empty()) return;
  // The lengths of the headings "name", "label" and "display", so a column is never narrower than
  // its heading.
  std::size_t nameColumn = 4, labelColumn = 5, displayColumn = 7;
  for (const ParameterInfo& p : info.parameters) {
    nameColumn = std::max(nameColumn, textWidth(p.name));
    labelColumn = std::max(labelColumn, textWidth(p.label));
    displayColumn = std::max(displayColumn, textWidth(p.display));
  }
  // Digits of the highest position: 100 parameters end at 99 and need 2. The return above for an
  // empty list keeps the subtraction from wrapping.
  const std::size_t indexWidth = std::to_string(info.parameters.size() - 1).size();
  auto row = [&](const std::string& index, const std::string& name, const std::string& display,
                 const std::string& label, const std::string& value) {
    // The index is padded on the left so that its digits align at the right; the value comes last
    // and needs no padding.
    const std::string text = "    " + std::string(indexWidth - std::min(indexWidth, index.size()), ' ') + index +
                             "  " + padded(name, nameColumn) + "  " + padded(display, displayColumn) + "  " +
                             padded(label, labelColumn) + "  " + value;
    std::printf("%s\n", text.c_str());
  };
  row("#", "name", "display", "label", "value");
  for (const ParameterInfo& p : info.parameters) row(std::to_string(p.index), p.name, p.display, p.label, fixed(p.value));
}

void printJson(const std::string& path, const PluginInfo& info) {
  JsonWriter json;
  json.beginObject();
  json.key("path").value(path);
  json.key("effectName").value(info.effectName);
  json.key("vendor").value(info.vendor);
  json.key("product").value(info.product);
  json.key("vendorVersion").value(info.vendorVersion);
  // The chain leaves the nested object open, so the endObject after it closes this one and not the
  // outer object; "category" below works the same way.
  json.key("uniqueId").beginObject().key("text").value(fourCharText(info.uniqueId)).key("value").value(info.uniqueId);
  json.endObject();
  json.key("version").value(info.version);
  json.key("vstVersion").value(info.vstVersion);
  json.key("category").beginObject().key("name").value(categoryName(info.category)).key("value").value(info.category);
  json.endObject();
  json.key("inputs").value(info.numInputs);
  json.key("outputs").value(info.numOutputs);
  // The raw flags stand beside their names, so a reader of the JSON can still see bits that have
  // no name.
  json.key("flags").beginObject().key("value").value(info.flags).key("names").beginArray();
  for (const std::string& name : flagNames(info.flags)) json.value(name);
  json.endArray().endObject();
  json.key("initialDelay").value(info.initialDelay);
  json.key("programs").value(info.numPrograms);
  json.key("parameters").beginArray();
  for (const ParameterInfo& p : info.parameters) {
    json.beginObject();
    json.key("index").value(p.index).key("name").value(p.name).key("label").value(p.label);
    json.key("display").value(p.display).key("value").value(p.value);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  std::cout << json.text();
}

std::string number(double value) {
  char text[48];
  // Six significant digits without trailing zeros: 0.5 stays "0.5", 44100 stays "44100", and
  // 1234567 becomes "1.23457e+06".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A parameter of any format as info shows it.
struct ParameterRow {
  // Plain strings throughout, so the headings can form a row too and be measured and printed like
  // the parameters.
  std::string key, name, display, unit, value, defaultValue, range;
};

std::vector<ParameterRow> parameterRows(Effect& effect) {
  std::vector<ParameterRow> rows;
  const std::vector<EffectParameter>& parameters = effect.parameters();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const EffectParameter& p = parameters[i];
    // The position in the list is the index that parameterDisplay and parameter take, so rows must
    // keep the list's order. The display text and value are the effect's current ones, while the
    // default and range come from the parameter record.
    rows.push_back({p.key, p.name, effect.parameterDisplay(static_cast<int>(i)), p.unit,
                    number(effect.parameter(static_cast<int>(i))), number(p.defaultValue),
                    number(p.minimum) + " to " + number(p.maximum)});
  }
  return rows;
}

std::string precisions(Effect& effect) {
  // Gives "32 bits", "64 bits" or "32 64 bits"; an effect that accepts neither gives "(none)".
  std::string text = effect.canProcess(SamplePrecision::Single) ? "32" : "";
  if (effect.canProcess(SamplePrecision::Double)) text += text.empty() ? "64" : " 64";
  return text.empty() ? "(none)" : text + " bits";
}

// Every format but VST 2 shows what Effect offers; VST 2 keeps its own,
// fuller record above.
void printEffectText(const std::string& location, Effect& effect) {
  std::printf("%s\n", location.c_str());
  auto line = [](const char* label, const std::string& value) { std::printf("  %-16s %s\n", label, value.c_str()); };
  line("format", effect.formatName());
  line("name", effect.name());
  line("vendor", effect.vendor());
  line("inputs", std::to_string(effect.numInputs()));
  line("outputs", std::to_string(effect.numOutputs()));
  line("samples", precisions(effect));
  const std::vector<ParameterRow> rows = parameterRows(effect);
  line("parameters", std::to_string(rows.size()));
  if (rows.empty()) return;
  // Holds the headings, not widths; measuring it along with the parameters makes each column at
  // least as wide as its heading.
  ParameterRow widths{"key", "name", "display", "unit", "value", "default", "range"};
  std::size_t columns[7] = {};
  auto measure = [&](const ParameterRow& r) {
    // The order of the cells here must match that in `print` below, since columns[c] ties the two
    // together by position.
    const std::string* cells[7] = {&r.key, &r.name, &r.display, &r.unit, &r.value, &r.defaultValue, &r.range};
    for (int c = 0; c < 7; ++c) columns[c] = std::max(columns[c], textWidth(*cells[c]));
  };
  measure(widths);
  for (const ParameterRow& r : rows) measure(r);
  auto print = [&](const ParameterRow& r) {
    const std::string* cells[7] = {&r.key, &r.name, &r.display, &r.unit, &r.value, &r.defaultValue, &r.range};
    std::string text = "   ";
    // Cells before the last are padded and followed by one space, which with the leading space of
    // the next cell leaves two between columns. The range ends the line and stays unpadded.
    for (int c = 0; c < 7; ++c) text += " " + (c == 6 ? *cells[c] : padded(*cells[c], columns[c]) + " ");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::printf("%s\n", text.c_str());
  };
  print(widths);
  for (const ParameterRow& r : rows) print(r);
}

void printEffectJson(const std::string& location, Effect& effect) {
  JsonWriter json;
  json.beginObject();
  json.key("path").value(location);
  json.key("format").value(effect.formatName());
  json.key("name").value(effect.name());
  json.key("vendor").value(effect.vendor());
  json.key("inputs").value(effect.numInputs());
  json.key("outputs").value(effect.numOutputs());
  json.key("samples").beginArray();
  // Sample sizes are numbers in an array, which stays empty when neither precision is supported.
  if (effect.canProcess(SamplePrecision::Single)) json.value(32);
  if (effect.canProcess(SamplePrecision::Double)) json.value(64);
  json.endArray();
  json.key("parameters").beginArray();
  const std::vector<EffectParameter>& parameters = effect.parameters();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const EffectParameter& p = parameters[i];
    json.beginObject();
    json.key("key").value(p.key).key("name").value(p.name).key("unit").value(p.unit);
    json.key("display").value(effect.parameterDisplay(static_cast<int>(i)));
    // Values go out as numbers, without the shortening to six digits that number() applies in the
    // text table.
    json.key("value").value(effect.parameter(static_cast<int>(i)));
    json.key("default").value(p.defaultValue).key("minimum").value(p.minimum).key("maximum").value(p.maximum);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  std::cout << json.text();
}

}  // namespace

CLI::App* addInfoCommand(CLI::App& app, InfoArguments& arguments) {
  CLI::App* command = app.add_subcommand("info", "Show what a host sees of a plug-in: identity, shape, parameters");
  // Parsing writes straight into `arguments`, so it must outlive the parse of `app` and reach
  // runInfo afterwards.
  command->add_option("PLUGIN", arguments.plugin, kPluginArgumentHelp)->required();
  command->add_flag("--json", arguments.json, "The same as JSON");
  return command;
}

int runInfo(const InfoArguments& arguments) {
  const std::unique_ptr<Effect> effect = openEffect(arguments.plugin);
  // The cast tells the formats apart: it gives null for an effect that is not VST 2, which then
  // goes to the general printers.
  if (auto* vst2 = dynamic_cast<Vst2Effect*>(effect.get())) {
    const PluginInfo info = describePlugin(vst2->plugin());
    if (arguments.json) {
      printJson(arguments.plugin, info);
    } else {
      printText(arguments.plugin, info);
    }
  } else if (arguments.json) {
    printEffectJson(arguments.plugin, *effect);
  } else {
    printEffectText(arguments.plugin, *effect);
  }
  // Pushes out what is still buffered before the command reports success; std::cout shares this
  // buffer while it is synchronised with stdio, as it is by default.
  std::fflush(stdout);
  return 0;
}

}  // namespace vst2host
