// helixmate-stream's kernel on its own, in process: every path this processor runs, on the
// lines of one strand file, beside a plain memcpy of the same bytes. The file is cut into
// pieces of whole lines of about the size the program reads at once.
//   paths FILE [ROUNDS] [PATH]
// prints "<path> <ns per round> <memcpy ns per round> <ratio>" per path, medians of ROUNDS
// rounds (default 9); with PATH, only that path, once per round.
#include <algorithm>
#include <chrono>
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

template <typename Work>
long long median_ns(int rounds, Work work) {
  std::vector<long long> times;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: paths FILE [ROUNDS] [PATH]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  const std::string_view only = argc > 3 ? argv[3] : "";
  const std::vector<std::string_view> cut = pieces(text);
  std::vector<char> out(piece_size + helixmate::mate_slack);

  const long long copy_ns = median_ns(rounds, [&] {
    for (const std::string_view piece : cut)
      std::memcpy(out.data(), piece.data(), piece.size());
  });
  for (const helixmate::MatePath& path : helixmate::mate_paths()) {
    if (!only.empty() && only != path.name) continue;
    const long long path_ns = median_ns(rounds, [&] {
      for (const std::string_view piece : cut) {
        const helixmate::Mated mated = path.mate(piece, 1LL << 62, out.data());
        if (mated.taken != piece.size()) std::abort();
      }
    });
    std::printf("%s %lld %lld %.2f\n", path.name, path_ns, copy_ns,
                static_cast<double>(path_ns) / static_cast<double>(copy_ns));
  }
}
