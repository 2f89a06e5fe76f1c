/*
 * Sends each mate_lines call to one path, picked once: mate_paths builds the processor-specific
 * paths, fastest first, with the portable one last, and chosen_path takes the first or the one
 * HELIXMATE_PATH names.
 */
#include "strand_lines.hpp"

#include <array>
#include <cassert>
#include <cstdlib>

#include "strand_blocks.hpp"

namespace helixmate {
namespace {

// Those of each kind that this processor runs, fastest first, and the portable one last.
PathList<5> runnable_paths() {
  PathList<5> found;
#ifdef HELIXMATE_KERNEL_X86
  found.add(x86_paths());
#endif
#ifdef HELIXMATE_KERNEL_ARM
  found.add(arm_paths());
#endif
  found.add({"portable", mate_portable});
  return found;
}

}  // namespace

std::span<const MatePath> mate_paths() {
  static const PathList<5> paths = runnable_paths();
  return paths.all();
}

const MatePath* chosen_path() {
  static const MatePath* const chosen = []() -> const MatePath* {
    const std::span<const MatePath> paths = mate_paths();
    const char* const named = std::getenv("HELIXMATE_PATH");
    // An unset or empty variable takes the first, fastest path.
    if (named == nullptr || *named == '\0') return &paths.front();
    for (const MatePath& path : paths) {
      if (std::string_view(path.name) == named) return &path;
    }
    // An unknown name leaves chosen null for good, which mate_lines then asserts against.
    return nullptr;
  }();
  return chosen;
}

Mated mate_lines(std::string_view lines, std::int64_t most, char* out) {
  const MatePath* const path = chosen_path();
  assert(path != nullptr);
  return path->mate(lines, most, out);
}

}  // namespace helixmate
