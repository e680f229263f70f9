// Releasing many publics by name at once (the variables of a settings file before it is read
// again): one pass over the publics, where release_publics passes over them for each mask.
#pragma once

#include <string>
#include <vector>

namespace platform::memvar {

// Releases the publics of these names (as a name is known: case ignored, its first ten
// characters; no wildcards).
void release_publics_named(const std::vector<std::string>& names);

}  // namespace platform::memvar
