// helixmate-stream's kernel on its own, in process: every path this processor runs, on the
// lines of one strand file, beside a plain memcpy of the same bytes. As in the program, the
// file goes through a buffer of 128 KiB: each piece of whole lines is copied into it, then
// answered there. A round copies every piece once, then runs every path once over them, so
// that a load on the machine falls on all alike; times are the thread's CPU time.
//   paths FILE [ROUNDS] [PATH]
// prints "<path> <ns per round> <copy ns per round> <ratio>" per path, medians of ROUNDS
// rounds (default 9); with PATH, only that path. `paths --list` names the paths, fastest
// first.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "strand_lines.hpp"

namespace {

constexpr std::size_t piece_size = 1 << 17;

// The file's lines after its count line, in pieces that end at a line feed.
std::vector<std::string_view> pieces(std::string_view text) {
  text.remove_prefix(text.find('\n') + 1);
  std::vector<std::string_view> cut;
  while (!text.empty()) {
    std::size_t end = text.size();
    if (end > piece_size) end = text.rfind('\n', piece_size - 1) + 1;
    cut.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return cut;
}

long long thread_ns() {
  timespec at{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
  return at.tv_sec * 1'000'000'000LL + at.tv_nsec;
}

long long median(std::vector<long long> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: paths FILE [ROUNDS] [PATH] | paths --list\n");
    return 2;
  }
  if (std::string_view(argv[1]) == "--list") {
    for (const helixmate::MatePath& path : helixmate::mate_paths())
      std::printf("%s\n", path.name);
    return 0;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  const std::string_view only = argc > 3 ? argv[3] : "";
  const std::vector<std::string_view> cut = pieces(text);
  std::vector<helixmate::MatePath> paths;
  std::copy_if(helixmate::mate_paths().begin(), helixmate::mate_paths().end(),
               std::back_inserter(paths),
               [&](const helixmate::MatePath& path) { return only.empty() || only == path.name; });
  std::vector<char> in(piece_size);
  std::vector<char> out(piece_size + helixmate::mate_slack);

  std::vector<long long> copy_times;
  std::vector<std::vector<long long>> path_times(paths.size());
  for (int round = 0; round < rounds; ++round) {
    long long start = thread_ns();
    for (const std::string_view piece : cut)
      std::memcpy(in.data(), piece.data(), piece.size());
    copy_times.push_back(thread_ns() - start);
    for (std::size_t p = 0; p < paths.size(); ++p) {
      start = thread_ns();
      for (const std::string_view piece : cut) {
        std::memcpy(in.data(), piece.data(), piece.size());
        const helixmate::Mated mated =
            paths[p].mate({in.data(), piece.size()}, 1LL << 62, out.data());
        if (mated.taken != piece.size()) std::abort();
      }
      path_times[p].push_back(thread_ns() - start);
    }
  }
  const long long copy_ns = median(copy_times);
  for (std::size_t p = 0; p < paths.size(); ++p) {
    const long long path_ns = median(path_times[p]);
    std::printf("%s %lld %lld %.2f\n", paths[p].name, path_ns, copy_ns,
                static_cast<double>(path_ns) / static_cast<double>(copy_ns));
  }
}
