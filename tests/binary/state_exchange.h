// The folder where each build of each format leaves the state it saved, and
// finds those the other builds left: their tests may run at the same time.
#pragma once

#include <string>
#include <vector>

namespace keldarro::testing {

// Leaves `bytes` as the file `name` in `dir`, whole or not at all: written
// beside it under a name of this process's own (which the readers pass
// over, its extension is not ".chunk"), then renamed over it. A test of
// another build reading the folder meanwhile finds the last whole state,
// never a file cut short. Returns whether the state is there.
bool leaveState(const std::string& dir, const std::string& name, const std::vector<unsigned char>& bytes);

}  // namespace keldarro::testing
