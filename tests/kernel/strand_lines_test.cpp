// helixmate-stream's kernel, on every path there is, against a model that takes one
// character at a time. A path this processor cannot run is reported as skipped, by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bases.hpp"
#include "strand_lines.hpp"

namespace {

using helixmate::mate_paths;
using helixmate::MatePath;

struct Answer {
  std::string out;
  std::size_t taken = 0;
  std::int64_t lines = 0;
};

// Line by line, character by character.
Answer model(std::string_view lines, std::int64_t most) {
  Answer answer;
  while (answer.lines < most) {
    const std::size_t feed = lines.find('\n', answer.taken);
    if (feed == std::string_view::npos) break;
    std::string_view line = lines.substr(answer.taken, feed - answer.taken);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > helixmate::max_strand_length) break;
    if (!line.empty()) {
      for (const char c : line) {
        if (c == 'A') answer.out += 'T';
        if (c == 'T') answer.out += 'A';
        if (c == 'C') answer.out += 'G';
        if (c == 'G') answer.out += 'C';
      }
      answer.out += '\n';
    }
    answer.taken = feed + 1;
    ++answer.lines;
  }
  return answer;
}

// Every path, by name, whichever processor runs the test.
const std::array<std::string, 5> every_path = {"avx512", "avx2", "ssse3", "neon", "portable"};

// The path of that name, if this processor runs it.
const MatePath* runnable(std::string_view name) {
  const std::span<const MatePath> paths = mate_paths();
  const auto found = std::find_if(paths.begin(), paths.end(),
                                  [&](const MatePath& path) { return path.name == name; });
  return found != paths.end() ? &*found : nullptr;
}

TEST(Kernel, EveryPathThisProcessorRunsIsKnownByName) {
  for (const MatePath& path : mate_paths()) {
    EXPECT_NE(std::find(every_path.begin(), every_path.end(), path.name), every_path.end())
        << path.name;
  }
  EXPECT_STREQ(mate_paths().back().name, "portable");
}

// Every path this processor has, as the compiler's own test of its features finds them, is
// taken: a path left out would only have its tests skipped.
TEST(Kernel, TakesEveryPathThisProcessorHas) {
  std::vector<std::string> has;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  const bool popcnt = __builtin_cpu_supports("popcnt") != 0;
  const bool bmi = popcnt && __builtin_cpu_supports("bmi") != 0;
  if (bmi && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi2")) {
    has.emplace_back("avx512");
  }
  if (bmi && __builtin_cpu_supports("avx2")) has.emplace_back("avx2");
  if (popcnt && __builtin_cpu_supports("ssse3")) has.emplace_back("ssse3");
#elif defined(__aarch64__)
  has.emplace_back("neon");
#endif
  has.emplace_back("portable");
  std::vector<std::string> taken;
  std::ranges::transform(mate_paths(), std::back_inserter(taken), &MatePath::name);
  EXPECT_EQ(taken, has);
}

// A case on a path, named "<path>_<case>".
template <typename Case>
using OnPath = std::tuple<std::string, Case>;

struct PathCaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<OnPath<Case>>& info) const {
    return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
  }
};

// A test of a case on a path by name; skipped, by name, when this processor lacks the path.
template <typename Case>
class PathTest : public testing::TestWithParam<OnPath<Case>> {
 protected:
  void SetUp() override {
    path_ = runnable(std::get<0>(this->GetParam()));
    if (path_ == nullptr) {
      GTEST_SKIP() << "path " << std::get<0>(this->GetParam()) << ": not run by this processor";
    }
  }
  const MatePath& path() const { return *path_; }
  const Case& the_case() const { return std::get<1>(this->GetParam()); }

 private:
  const MatePath* path_ = nullptr;
};

// Where the lines go: `shift` bytes into the path's input and output buffers, which moves
// them in memory only; and after `phase` empty lines, which answer nothing but move every
// line to another place in the 64-byte blocks the paths work in.
struct Placing {
  std::size_t shift = 0;
  std::size_t phase = 0;
};

// What a path gives for the lines so placed, less the empty lines put before them. Input and
// output are allocations of their exact size, so that under AddressSanitizer a read past the
// input or a write past the room the output is given fails the test.
Answer mated(const MatePath& path, std::string_view lines, std::int64_t most, Placing placing) {
  const std::size_t size = placing.phase + lines.size();
  const auto in = std::make_unique<char[]>(placing.shift + size);
  std::fill_n(in.get(), placing.shift + placing.phase, '\n');
  std::copy(lines.begin(), lines.end(), in.get() + placing.shift + placing.phase);
  const auto out = std::make_unique<char[]>(placing.shift + size + helixmate::mate_slack);
  char* const start = out.get() + placing.shift;
  const auto phase = static_cast<std::int64_t>(placing.phase);
  const helixmate::Mated result = path.mate({in.get() + placing.shift, size}, most + phase, start);
  return {std::string(start, result.end), result.taken - placing.phase, result.lines - phase};
}

// Names a run for a failure message.
std::string where(const MatePath& path, Placing placing) {
  std::string name = path.name;
  name.append(" shifted ").append(std::to_string(placing.shift));
  name.append(" after ").append(std::to_string(placing.phase)).append(" empty lines");
  return name;
}

void expect_same(const Answer& got, const Answer& expected, const std::string& where) {
  EXPECT_EQ(got.taken, expected.taken) << where;
  EXPECT_EQ(got.lines, expected.lines) << where;
  EXPECT_EQ(got.out, expected.out) << where;
}

// Every placing a case runs at: at each of the 64 offsets in memory, and after each count of
// empty lines from 1 to 63, so that every line starts and ends at every place in a block.
std::vector<Placing> every_placing() {
  std::vector<Placing> all;
  for (std::size_t shift = 0; shift < 64; ++shift)
    all.push_back({shift, 0});
  for (std::size_t phase = 1; phase < 64; ++phase)
    all.push_back({phase % 7, phase});
  return all;
}

struct Mix {
  const char* name;
  friend void PrintTo(const Mix& m, std::ostream* os) { *os << m.name; }
  std::string letters;  // what the lines are made of, never a line feed
};

class StrandLinesTest : public PathTest<Mix> {};

// Lines of every length from 0 to 254, each twice, at every placing: in one text every line
// ends in LF, and the paths walk it without looking for carriage returns; in the other each
// length ends once in LF and once in CR LF.
TEST_P(StrandLinesTest, AnswersEveryLineAsTheModelDoes) {
  const std::string& letters = the_case().letters;
  for (const char* const second_end : {"\n", "\r\n"}) {
    std::mt19937 random(254);
    std::string lines;
    for (std::size_t length = 0; length <= helixmate::max_strand_length; ++length) {
      for (const char* const end : {"\n", second_end}) {
        for (std::size_t i = 0; i < length; ++i)
          lines += letters[random() % letters.size()];
        lines += end;
      }
    }
    const Answer expected = model(lines, 1 << 20);
    ASSERT_EQ(expected.lines, 510);
    for (const Placing placing : every_placing()) {
      const std::string in = where(path(), placing) + (second_end[0] == '\r' ? ", CR LF" : "");
      expect_same(mated(path(), lines, 1 << 20, placing), expected, in);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, StrandLinesTest,
    testing::Combine(testing::ValuesIn(every_path),
                     testing::Values(Mix{"bases", "ACGT"}, Mix{"soft_masked", "ACGTacgt"},
                                     Mix{"uncalled", "ACGTACGTACGTN"}, Mix{"returns", "ACGT\r"},
                                     Mix{"nul_and_high_bytes", std::string("AC\0GT\x80\xff", 7)},
                                     Mix{"other_letters_only", "xyzN-"},
                                     Mix{"every_byte",
                                         [] {
                                           std::string all;
                                           for (int c = 0; c < 256; ++c)
                                             if (c != '\n') all += static_cast<char>(c);
                                           return all;
                                         }()})),
    PathCaseName{});

// Blocks that drop a few bytes among kept ones, as a path sees them: lines laid out so that
// each 64-byte block of the span is one kind of block.
struct DroppedByte {
  const char* name;
  friend void PrintTo(const DroppedByte& d, std::ostream* os) { *os << d.name; }
  char byte;  // what is dropped: never a base letter or a line feed
};

class StrandLinesDroppedTest : public PathTest<DroppedByte> {};

// One block that drops the byte at each of its 64 places, then another at each pair of
// places a block apart; then runs of 1 to 12 blocks of one kind, switching back and forth
// among all kept, one dropped, two, few kept and many dropped, so that a path which picks
// its way by the blocks before meets every change of course. A line ends at the last byte of
// every third block. At each offset in memory, blocks aligned.
TEST_P(StrandLinesDroppedTest, AnswersBlocksThatDropAFewBytes) {
  const char dropped = the_case().byte;
  std::mt19937 random(64);
  std::string lines;
  std::size_t blocks = 0;
  const auto add_block = [&](auto drops) {
    std::string bytes(64, 'A');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = "ACGT"[random() % 4];
      if (drops(i)) bytes[i] = dropped;
    }
    if (++blocks % 3 == 0) bytes.back() = '\n';
    lines += bytes;
  };
  for (std::size_t place = 0; place < 64; ++place) {
    add_block([&](std::size_t i) { return i == place; });
    add_block([&](std::size_t i) { return i == place || i == (place * 7 + 3) % 64; });
  }
  for (int run = 0; run < 400; ++run) {
    const auto kind = random() % 5;
    const std::size_t first = random() % 64;
    const std::size_t second = random() % 64;
    for (auto length = 1 + random() % 12; length > 0; --length) {
      add_block([&](std::size_t i) {
        switch (kind) {
          case 0:
            return false;
          case 1:
            return i == first;
          case 2:
            return i == first || i == second;
          case 3:
            return i != first && i != second;
          default:
            return i % 3 == first % 3;
        }
      });
    }
  }
  lines += '\n';
  const Answer expected = model(lines, 1 << 20);
  ASSERT_EQ(expected.taken, lines.size());
  for (std::size_t shift = 0; shift < 64; ++shift)
    expect_same(mated(path(), lines, 1 << 20, {shift, 0}), expected, where(path(), {shift, 0}));
}

INSTANTIATE_TEST_SUITE_P(Kernel, StrandLinesDroppedTest,
                         testing::Combine(testing::ValuesIn(every_path),
                                          testing::Values(DroppedByte{"uncalled", 'N'},
                                                          DroppedByte{"soft_masked", 'g'},
                                                          DroppedByte{"carriage_return", '\r'},
                                                          DroppedByte{"nul", '\0'})),
                         PathCaseName{});

// Where a span's answers stop: after `most` lines, or before a line that is too long.
struct StopCase {
  const char* name;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
  std::string lines;
  std::int64_t most;
  std::size_t taken;
  std::int64_t taken_lines;
};

const std::string letters_254(254, 'G');

class StrandLinesStopTest : public PathTest<StopCase> {};

// Each case with its count, and with one above the lines the span can hold, which a path
// walks without counting lines down: each copy of the walk meets each way to stop.
TEST_P(StrandLinesStopTest, StopsWhereTheModelDoes) {
  const StopCase& c = the_case();
  ASSERT_EQ(model(c.lines, c.most).taken, c.taken);
  ASSERT_EQ(model(c.lines, c.most).lines, c.taken_lines);
  const auto uncounted = static_cast<std::int64_t>(c.lines.size());
  for (const std::int64_t most : {c.most, uncounted}) {
    const Answer expected = model(c.lines, most);
    for (const Placing placing : every_placing()) {
      expect_same(mated(path(), c.lines, most, placing), expected,
                  where(path(), placing) + ", most " + std::to_string(most));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, StrandLinesStopTest,
    testing::Combine(
        testing::ValuesIn(every_path),
        testing::Values(
            StopCase{"the_longest_line", "AC\n" + letters_254 + "\nT\n", 10, 260, 3},
            StopCase{"the_longest_line_with_cr_lf", letters_254 + "\r\nT\n", 10, 258, 2},
            StopCase{"one_too_long", "AC\n" + letters_254 + "G\nT\n", 10, 3, 1},
            StopCase{"one_too_long_with_cr_lf", "AC\nTT\n" + letters_254 + "G\r\nT\n", 10, 6, 2},
            StopCase{"cr_not_before_the_feed_counts", letters_254 + "\rG\n", 10, 0, 0},
            StopCase{"far_too_long", "A\n" + std::string(5000, 'C') + "\n", 10, 2, 1},
            StopCase{"the_first_line_is_the_last", "AC\nGT\n", 1, 3, 1},
            StopCase{"the_last_line_mid_block", std::string(30, '\n') + "A\nC\n", 31, 32, 31},
            StopCase{"the_last_line_ends_a_block", std::string(63, 'A') + "\nC\n", 1, 64, 1},
            StopCase{"more_wanted_than_there_are", "A\n\nC\r\n", 100, 6, 3},
            StopCase{"empty_lines_only", std::string(200, '\n'), 150, 150, 150},
            StopCase{"nothing_at_all", "", 10, 0, 0},
            StopCase{"an_empty_cr_lf_line_whose_cr_ends_a_block",
                     std::string(62, 'A') + "\n\r\nC\n", 10, 67, 3})),
    PathCaseName{});

}  // namespace
