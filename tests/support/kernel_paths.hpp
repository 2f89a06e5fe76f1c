#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "process.hpp"
#include "strand_lines.hpp"

namespace testing_support {

// The paths of helixmate-stream's kernel this processor takes, as HELIXMATE_PATH names them.
inline std::vector<std::string> kernel_paths() {
  const std::span<const helixmate::MatePath> paths = helixmate::mate_paths();
  std::vector<std::string> names(paths.size());
  std::transform(paths.begin(), paths.end(), names.begin(),
                 [](const helixmate::MatePath& path) { return path.name; });
  return names;
}

// helixmate-stream started so that it takes the path.
inline Launch on_path(const std::string& path) {
  Launch launch;
  launch.environment = {"HELIXMATE_PATH=" + path};
  return launch;
}

}  // namespace testing_support
