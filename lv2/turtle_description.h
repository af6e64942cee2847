// The bundle's two Turtle files, written from the core's parameter table and
// the LV2 port layout, so that names, symbols, ranges and defaults have one
// source. The build runs write_turtle to put them into the bundle.
#pragma once

#include <string>

namespace keldarro::lv2 {

// manifest.ttl: the URI, the binary, the version, and where the rest is.
std::string manifestTurtle();
// keldarro.ttl: classes, name, project, features and ports.
std::string descriptionTurtle();

// A float as the shortest decimal that reads back as the same float, always
// with a point, so that Turtle takes it as a decimal number ("0.1", "1.0").
std::string turtleDecimal(float value);

}  // namespace keldarro::lv2
