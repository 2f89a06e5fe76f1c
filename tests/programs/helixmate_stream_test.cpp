// helixmate-stream: its table of cases, and the choice of its kernel's path.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cases.hpp"
#include "kernel_paths.hpp"

namespace testing_support {
namespace {

const std::string long_line(255, 'A');

// Many strands, some with other characters, read across many refills of the input buffer.
Case long_stream() {
  Case c{"many_lines_across_buffer_refills", "helixmate-stream", "20000\n", ""};
  const std::string letters = "ACGTTGCAAGCTTCGAGATACA-x";
  for (int i = 0; i < 20000; ++i) {
    std::string strand, mate;
    for (int j = 0; j < (i * 13) % 255; ++j) {
      const char letter =
          letters[static_cast<std::size_t>(i + j * (i % 5 == 0 ? 1 : 4)) % letters.size()];
      strand += letter;
      if (letter == 'A') mate += 'T';
      if (letter == 'T') mate += 'A';
      if (letter == 'C') mate += 'G';
      if (letter == 'G') mate += 'C';
    }
    c.input += strand + (i % 3 == 0 ? "\r\n" : "\n");
    if (!strand.empty()) c.out += mate + "\n";
  }
  return c;
}

}  // namespace

std::vector<Case> helixmate_stream_cases() {
  return {
      Case{"drops_other_characters", "helixmate-stream", "2\nATTGCC\nagTC\n", "TAACGG\nAG\n"},
      Case{"a_byte_order_mark_inside_a_line_is_dropped", "helixmate-stream",
           "\xef\xbb\xbf"
           "1\nA\xef\xbb\xbf"
           "C\n",
           "TG\n"},
      Case{"a_line_without_bases_prints_a_bare_line_end", "helixmate-stream", "1\nxyz\n", "\n"},
      Case{"a_nul_byte_is_a_character_dropped", "helixmate-stream", std::string("2\nA\0C\n\0\n", 8),
           "TG\n\n"},
      Case{"blanks_after_the_count_print_an_empty_line", "helixmate-stream", "1  \nAT\n", "\nTA\n"},
      Case{"an_empty_line_prints_nothing", "helixmate-stream", "3\nA\n\nG\n", "T\nC\n"},
      Case{"the_rest_of_the_count_line_is_converted", "helixmate-stream", "1 AC\nGT\n", "TG\nCA\n"},
      Case{"text_glued_to_the_count_is_converted", "helixmate-stream", "1GA.\nAT\n", "CT\nTA\n"},
      Case{"zero_lines_still_reads_the_count_line", "helixmate-stream", "0 GGA", "CCT\n"},
      Case{"zero_lines_at_the_end_of_input", "helixmate-stream", "0", ""},
      Case{"negative_count_reads_no_line", "helixmate-stream", "-2\nAT\n", ""},
      Case{"crlf_line_ends", "helixmate-stream", "1\r\nAC\r\n", "TG\n"},
      Case{"last_line_without_line_end", "helixmate-stream", "1\nGATC", "CTAG\n"},
      made_later("many_lines_across_buffer_refills", "helixmate-stream", long_stream),
      Case{"a_long_line_is_refused_after_earlier_answers", "helixmate-stream",
           "2\nAC\n" + long_line + "\n", "TG\n",
           "helixmate-stream: line 3: expected a line of at most 254 characters, found a longer "
           "one\n",
           1},
      Case{"input_ending_early_is_refused_after_earlier_answers", "helixmate-stream", "3\nAC\nGT\n",
           "TG\nCA\n", "helixmate-stream: line 3: expected a line, found end of input\n", 1},
      refused("a_last_line_of_256_without_line_end", "helixmate-stream",
              "1\n" + std::string(256, 'A'),
              "line 2: expected a line of at most 254 characters, found a longer one"),
      Case{"a_lone_low_surrogate_in_utf16_after_earlier_answers", "helixmate-stream",
           in_utf16("2\nAC\n", false, std::string("\0\xdc", 2)), "TG\n",
           "helixmate-stream: line 3: expected text in UTF-16, found a lone surrogate (0xDC00)\n",
           1},
      refused("an_odd_byte_at_the_end_of_utf16", "helixmate-stream", in_utf16("1\nAC", false, "A"),
              "line 2: expected text in UTF-16, found an odd byte at its end"),
      // More than the reader looks ahead, with no line feed: a line far too long.
      Case{"more_than_the_look_ahead_without_a_line_feed", "helixmate-stream",
           "2\nGA\n" + std::string(1100, 'A'), "CT\n",
           "helixmate-stream: line 3: expected a line of at most 254 characters, found a longer "
           "one\n",
           1},
      refused("a_count_beyond_32_bits", "helixmate-stream", "4294967296\nAC\n",
              "line 1: expected a whole number from -2147483648 to 2147483647, found "
              "\"4294967296\"")};
}

INSTANTIATE_TEST_SUITE_P(HelixmateStream, ProgramTest, testing::ValuesIn(helixmate_stream_cases()),
                         ProgramCaseName{});

namespace {

// What helixmate-stream says of a HELIXMATE_PATH it does not take, when it takes `taken`.
std::string path_refused(const std::vector<std::string>& taken) {
  std::string listed;
  for (const std::string& path : taken)
    listed += (listed.empty() ? "" : ", ") + path;
  return "helixmate-stream: HELIXMATE_PATH names a path this processor does not take (it takes " +
         listed + ")\n";
}

// HELIXMATE_PATH, for tests and benchmarks, names the kernel's path; one this processor does
// not take is refused before anything is read, as a command line would be.
TEST(HelixmateStream, APathThisProcessorDoesNotTakeIsRefused) {
  const std::vector<std::string> taken = testing_support::kernel_paths();
  for (const std::string_view path :
       {"avx512", "avx2", "ssse3", "neon", "portable", "AVX2", "any"}) {
    if (std::find(taken.begin(), taken.end(), path) != taken.end()) continue;
    const auto outcome =
        run_program("helixmate-stream", "1\nAC\n", testing_support::on_path(std::string(path)));
    EXPECT_EQ(outcome.out, "") << path;
    EXPECT_EQ(outcome.err, path_refused(taken)) << path;
    EXPECT_EQ(outcome.status, 2) << path;
  }
}

// An empty HELIXMATE_PATH names no path: the fastest is taken, as when it is not set.
TEST(HelixmateStream, AnEmptyPathNamesNone) {
  const auto outcome = run_program("helixmate-stream", "1\nAC\n", on_path(""));
  EXPECT_EQ(outcome.out, "TG\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

// The paths offered follow what the C library says the processor has: a feature that glibc's
// tunable hides turns off every path that needs it, as on a processor without it, whose
// instructions the program would otherwise run.
struct HiddenFeature {
  const char* name;  // as the tunable names it
  friend void PrintTo(const HiddenFeature& f, std::ostream* os) { *os << f.name; }
  std::vector<std::string> turned_off;
};

class HiddenFeatureTest : public testing::TestWithParam<HiddenFeature> {};

TEST_P(HiddenFeatureTest, TurnsOffThePathsThatNeedIt) {
#if !defined(__x86_64__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the tunable hides features on x86-64 with glibc only";
#endif
  const std::vector<std::string>& off = GetParam().turned_off;
  std::vector<std::string> left;
  for (const std::string& path : testing_support::kernel_paths()) {
    if (std::find(off.begin(), off.end(), path) == off.end()) left.push_back(path);
  }
  testing_support::Launch launch = testing_support::on_path("any");
  launch.environment.push_back(std::string("GLIBC_TUNABLES=glibc.cpu.hwcaps=-") + GetParam().name);
  const auto outcome = run_program("helixmate-stream", "1\nAC\n", launch);
  EXPECT_EQ(outcome.err, path_refused(left));
}

INSTANTIATE_TEST_SUITE_P(
    HelixmateStream, HiddenFeatureTest,
    testing::Values(HiddenFeature{"AVX512F", {"avx512"}}, HiddenFeature{"AVX512BW", {"avx512"}},
                    HiddenFeature{"AVX2", {"avx2"}}, HiddenFeature{"BMI1", {"avx512", "avx2"}},
                    HiddenFeature{"SSSE3", {"ssse3"}},
                    HiddenFeature{"POPCNT", {"avx512", "avx2", "ssse3"}}),
    [](const testing::TestParamInfo<HiddenFeature>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace testing_support
