// The one kind of failure the host reports: its message is a complete
// sentence for the user, naming the file or the field that is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace vst2host {

class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vst2host
