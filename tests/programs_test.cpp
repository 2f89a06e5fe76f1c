// Every program as a user runs it: an input on standard input, then the exact standard
// output, standard error and exit status.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "case_name.hpp"
#include "kernel_paths.hpp"
#include "process.hpp"

namespace {

using testing_support::CaseName;

using testing_support::run_program;

// One run of one program: the bytes given on standard input and the exact standard output,
// standard error and exit status expected back. The cases below are brace-built in member order
// (name, program, input, out, err, status, made), so a reorder would silently shift their values;
// a case giving only five values expects an empty standard error and status 0.
struct Case {
  const char* name;
  // Googletest prints a failing parameter through this function, so a report shows the case name
  // instead of dumping a large or binary input.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  const char* program;
  // Raw bytes, not text: cases that hold NUL bytes build this with an explicit length, since a
  // literal would stop at the first NUL.
  std::string input;
  std::string out;
  std::string err{};
  int status = 0;
  // For a case too big to make at start in every test process: what makes it, when its
  // test runs.
  Case (*made)() = nullptr;

  // The whole case.
  Case whole() const { return made != nullptr ? made() : *this; }
};

// A case made only when its test runs.
Case made_later(const char* name, const char* program, Case (*made)()) {
  // A placeholder that carries only the name, the program and the maker. The test name comes from
  // this placeholder, while whole() swaps in the made case when the test runs, so the two names
  // should agree.
  return {name, program, "", "", "", 0, made};
}

// A refusal: nothing on standard output, one line on standard error, status 1.
Case refused(const char* name, const char* program, std::string input, const std::string& why) {
  return {name, program, std::move(input), "", std::string(program) + ": " + why + "\n", 1};
}

// Each program's INSTANTIATE_TEST_SUITE_P below adds its own list of cases to this one test.
class ProgramTest : public testing::TestWithParam<Case> {};

// The case is made here, inside the test, not in the parameter list, so a large case costs time
// only in the process that runs it.
TEST_P(ProgramTest, WritesExactlyWhatItShould) {
  const Case c = GetParam().whole();
  // The case's input is given as standard input; all three outcomes are checked, so a refusal must
  // also leave standard output empty.
  const auto outcome = run_program(c.program, c.input);
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
}

// Named "<program>_<case>".
struct ProgramCaseName {
  // Googletest needs names unique within one instantiation, so case names must differ within each
  // program's list; the program name goes through test_name before the case name is appended.
  std::string operator()(const testing::TestParamInfo<Case>& c) const {
    return testing_support::test_name(c.param.program) + "_" + c.param.name;
  }
};

// ASCII text in UTF-16 with a byte-order mark, and `after` as it is, as bytes beyond it.
std::string in_utf16(std::string_view ascii, bool big_endian, std::string_view after = "") {
  // The byte-order mark is written in the chosen order: big-endian starts FE FF, little-endian FF
  // FE.
  std::string bytes = big_endian ? "\xfe\xff" : "\xff\xfe";
  for (const char c : ascii) {
    // Each ASCII byte becomes one 16-bit unit with a zero high byte; "A" gives 00 41 big-endian
    // and 41 00 little-endian.
    bytes += big_endian ? '\0' : c;
    bytes += big_endian ? c : '\0';
  }
  // Bytes in `after` are not encoded, which lets a case end with a broken unit such as a lone
  // surrogate or an odd byte.
  return bytes.append(after);
}

// Seven entrants 4 to 10 whose means, 1.33 to 3.33, are below any other in these cases.
const std::string low_rows = "4 0 0 4\n5 0 0 5\n6 0 0 6\n7 0 0 7\n8 0 0 8\n9 0 0 9\n10 0 0 10\n";
// The output for low_rows, highest mean first, as "entrant-mark-mark-mark-mean"; for "10 0 0 10"
// the mean is 10 / 3, printed with two decimals as 3.33.
const std::string low_lines =
    "10-0-0-10-3.33\n9-0-0-9-3.00\n8-0-0-8-2.67\n7-0-0-7-2.33\n6-0-0-6-2.00\n5-0-0-5-1.67\n"
    "4-0-0-4-1.33\n";
// The three rows above plus low_rows cut just before the row starting "10 ": entrants 1 to 9 only,
// one short of the ten meanboard reads, so input ends while a number is still expected.
const std::string nine_rows =
    "1 1 1 1\n2 2 2 2\n3 3 3 3\n" + low_rows.substr(0, low_rows.rfind("10 "));

// Each accepted case gives ten entrants and pins the exact order meanboard prints, ties included,
// and the exact rounding of each mean. In the 32-bit case the third entrant's marks sum to
// 2147483646, whose exact third is 715827882, yet 715827904.00 is expected; 16785135 is not a
// single-precision value, so rounding it before dividing would not give 5595045.00. A negative
// mark prints after the dash separator, so it shows as a double dash, as in "5--1-2-3-1.33".
std::vector<Case> meanboard_cases() {
  return {
      Case{"means_with_two_decimals", "meanboard",
           "7 90 85 80\n2 90 85 81\n3 100 100 99\n" + low_rows,
           "3-100-100-99-99.67\n2-90-85-81-85.33\n7-90-85-80-85.00\n" + low_lines},
      Case{"equal_means_are_not_kept_in_input_order", "meanboard",
           "1 80 80 80\n2 80 80 80\n3 90 90 90\n" + low_rows,
           "3-90-90-90-90.00\n2-80-80-80-80.00\n1-80-80-80-80.00\n" + low_lines},
      Case{"all_means_equal_keep_input_order", "meanboard",
           "1 4 5 6\n2 5 5 5\n3 6 5 4\n4 3 5 7\n5 5 4 6\n6 5 6 4\n7 7 5 3\n8 1 5 9\n9 9 5 1\n10 "
           "0 5 10\n",
           "1-4-5-6-5.00\n2-5-5-5-5.00\n3-6-5-4-5.00\n4-3-5-7-5.00\n5-5-4-6-5.00\n6-5-6-4-5.00\n"
           "7-7-5-3-5.00\n8-1-5-9-5.00\n9-9-5-1-5.00\n10-0-5-10-5.00\n"},
      Case{"negative_mark_keeps_its_sign", "meanboard",
           "5 -1 2 3\n1 -1 -1 -1\n2 -2 -2 -2\n3 -3 -3 -3\n4 -4 -4 -4\n6 -6 -6 -6\n7 -7 -7 -7\n"
           "8 -8 -8 -8\n9 -9 -9 -9\n10 -10 -10 -10\n",
           "5--1-2-3-1.33\n1--1--1--1--1.00\n2--2--2--2--2.00\n3--3--3--3--3.00\n4--4--4--4--4."
           "00\n"
           "6--6--6--6--6.00\n7--7--7--7--7.00\n8--8--8--8--8.00\n9--9--9--9--9.00\n"
           "10--10--10--10--10.00\n"},
      Case{"marks_at_the_32_bit_limits_give_their_true_mean", "meanboard",
           "1 2147483647 2147483647 2147483647\n2 -2147483648 -2147483648 -2147483648\n"
           "3 2147483647 2147483647 -2147483648\n" +
               low_rows,
           "1-2147483647-2147483647-2147483647-2147483648.00\n"
           "3-2147483647-2147483647--2147483648-715827904.00\n" +
               low_lines + "2--2147483648--2147483648--2147483648--2147483648.00\n"},
      Case{"the_mean_is_divided_in_double_precision_then_rounded_once", "meanboard",
           "1 16785135 0 0\n2 0 0 3\n3 0 0 3\n" + low_rows,
           "1-16785135-0-0-5595045.00\n" + low_lines + "3-0-0-3-1.00\n2-0-0-3-1.00\n"},
      Case{"values_spread_over_any_white_space", "meanboard",
           "7\t90\v85\f80 2\r\n90\n\n85 81   3 100\r\n100 99 " + low_rows,
           "3-100-100-99-99.67\n2-90-85-81-85.33\n7-90-85-80-85.00\n" + low_lines},
      Case{"nothing_after_the_tenth_entrant_is_read", "meanboard",
           "7 90 85 80\n2 90 85 81\n3 100 100 99\n" + low_rows + "11 100 100 100\nnot numbers",
           "3-100-100-99-99.67\n2-90-85-81-85.33\n7-90-85-80-85.00\n" + low_lines},
      refused("a_letter_for_a_mark", "meanboard", "1 2 3 4\n5 6 7 8\n9 x7 1 1\n",
              "line 3: expected a whole number, found \"x7\""),
      refused("a_decimal_mark", "meanboard", "1 90.5 80 70\n" + low_rows,
              "line 1: expected a whole number, found \"90.5\""),
      // The last number of the input, glued to more, is refused as any other.
      refused("a_decimal_mark_on_the_last_mark", "meanboard",
              "7 90 85 80\n2 90 85 81\n3 100 100 99\n" + low_rows.substr(0, low_rows.size() - 3) +
                  "10.9",
              "line 10: expected a whole number, found \"10.9\""),
      refused(
          "a_mark_beyond_32_bits", "meanboard", "1 2 3 2147483648\n" + low_rows,
          "line 1: expected a whole number from -2147483648 to 2147483647, found \"2147483648\""),
      refused("input_ending_after_nine_entrants", "meanboard", nine_rows,
              "line 9: expected a whole number, found end of input"),
      refused("input_ending_inside_an_entrant", "meanboard", "1 2 3 4\n5 6",
              "line 2: expected a whole number, found end of input"),
      refused("empty_input", "meanboard", "",
              "line 1: expected a whole number, found end of input"),
      Case{"a_byte_order_mark_is_skipped", "meanboard",
           "\xef\xbb\xbf"
           "7 90 85 80\n2 90 85 81\n3 100 100 99\n" +
               low_rows,
           "3-100-100-99-99.67\n2-90-85-81-85.33\n7-90-85-80-85.00\n" + low_lines},
      refused("a_lone_high_surrogate_in_utf16", "meanboard",
              in_utf16("1 2 3 4\n5 6", true, std::string("\xd8\x01\0 ", 4)),
              "line 2: expected text in UTF-16, found a lone surrogate (0xD801)"),
      refused("utf32_is_refused", "meanboard", std::string("\xff\xfe\0\0007\0\0\0", 8),
              "line 1: expected text in ASCII, UTF-8 or UTF-16, found a UTF-32 byte-order mark "
              "(save the file as UTF-8)"),
      refused("big_endian_utf32_is_refused", "meanboard", std::string("\0\0\xfe\xff\0\0\0007", 8),
              "line 1: expected text in ASCII, UTF-8 or UTF-16, found a UTF-32 byte-order mark "
              "(save the file as UTF-8)")};
}

// Meanboard cases, each named "meanboard_<case>".
INSTANTIATE_TEST_SUITE_P(Meanboard, ProgramTest, testing::ValuesIn(meanboard_cases()),
                         ProgramCaseName{});

// A grid of the given size with every height equal, and its output: every cell.
Case level_grid(const char* name, int rows, int columns) {
  // Input is "rows columns" on one line, then each row as "7 " repeated. For 2 by 3 every one of
  // the six cells is a top, so the output is "0 0" to "1 2", one line per cell, row by row.
  Case c{name, "crestgrid", std::to_string(rows) + " " + std::to_string(columns) + "\n", ""};
  for (int r = 0; r < rows; ++r) {
    for (int col = 0; col < columns; ++col) {
      c.input += "7 ";
      // Cells are listed row by row, column by column: the scan order the program prints its tops
      // in.
      c.out.append(std::to_string(r)).append(" ").append(std::to_string(col)).append("\n");
    }
    c.input += "\n";
  }
  return c;
}

// A top is a cell no lower than any neighbour above, below, left or right: in "1 2 1 / 3 1 4" the
// tops are (0,1), (1,0) and (1,2), and equal heights count. The largest accepted grid is 21 by 21,
// 441 tops, made only when its test runs. A side of zero or below ends the input with no output
// and no refusal, even when the other side is above 21; a side above 21 paired with a positive
// side is refused, before any height is read.
std::vector<Case> crestgrid_cases() {
  return {Case{"tops_in_scan_order", "crestgrid", "2 3\n1 2 1\n3 1 4\n", "0 1\n1 0\n1 2\n"},
          level_grid("equal_heights_are_all_tops", 2, 3),
          made_later("full_grid", "crestgrid", [] { return level_grid("full_grid", 21, 21); }),
          Case{"one_cell", "crestgrid", "1 1\n-5\n", "0 0\n"},
          Case{"diagonals_do_not_count", "crestgrid", "3 3\n9 1 9\n1 5 1\n9 1 9\n",
               "0 0\n0 2\n1 1\n2 0\n2 2\n"},
          Case{"heights_compare_as_signed", "crestgrid", "1 3 -2147483648 2147483647 -1", "0 1\n"},
          Case{"single_row_and_column", "crestgrid", "1 4 3 1 1 3\n", "0 0\n0 3\n"},
          Case{"no_rows_reads_nothing_more", "crestgrid", "0 5 x", ""},
          Case{"negative_columns_read_nothing_more", "crestgrid", "3 -2", ""},
          Case{"a_side_above_21_with_the_other_empty", "crestgrid", "22 0", ""},
          refused("more_than_21_rows", "crestgrid", "22 3\n1 2 3\n",
                  "line 1: expected at most 21 rows, found 22"),
          refused("more_than_21_columns", "crestgrid", "3\n22\n",
                  "line 2: expected at most 21 columns, found 22"),
          refused("rows_checked_before_heights", "crestgrid", "2147483647\n1 x",
                  "line 1: expected at most 21 rows, found 2147483647"),
          refused("a_missing_height", "crestgrid", "2 2\n1 2\n3\n",
                  "line 3: expected a whole number, found end of input"),
          refused("a_height_that_is_not_whole", "crestgrid", "1 3\n1 2.5 3\n",
                  "line 2: expected a whole number, found \"2.5\""),
          refused("the_last_height_glued_to_a_letter", "crestgrid", "1 2\n3 4x\n",
                  "line 2: expected a whole number, found \"4x\""),
          refused("a_side_glued_to_a_minus", "crestgrid", "12-3 4\n",
                  "line 1: expected a whole number, found \"12-3\""),
          refused("a_nul_after_the_digits", "crestgrid", std::string("1 1\n5\0", 6),
                  "line 2: expected a whole number, found \"5\\x00\""),
          refused("a_height_beyond_32_bits", "crestgrid", "1 1 -2147483649",
                  "line 1: expected a whole number from -2147483648 to 2147483647, found "
                  "\"-2147483649\"")};
}

// Crestgrid cases, each named "crestgrid_<case>".
INSTANTIATE_TEST_SUITE_P(Crestgrid, ProgramTest, testing::ValuesIn(crestgrid_cases()),
                         ProgramCaseName{});

// Patients 1 to 999, all with rating 5.0: all admitted, in input order.
Case full_ward() {
  // The threshold 5 equals every rating, so all 999 are admitted, the most admitlist takes; equal
  // ratings keep input order.
  Case c{"999_patients_of_equal_rating_keep_input_order", "admitlist", "999 5\n", ""};
  for (int i = 1; i <= 999; ++i) {
    c.input += std::to_string(i) + " 5.0\n";
    // Sixteen bytes hold the longest line here, "999 5.0\n", with its terminating NUL.
    char line[16];
    // Patient numbers print with at least three digits, zero-padded: 7 gives "007", as admitlist
    // writes them.
    std::snprintf(line, sizeof line, "%03d 5.0\n", i);
    c.out += line;
  }
  return c;
}

// The first line holds the patient count and the threshold; each patient then gives a number and a
// rating. A rating at or above the threshold is admitted, highest first, ties in input order, each
// printed with one decimal; with nobody admitted the output is "None." with no line end. Ratings
// are read in single precision: 5.99999999 becomes 6.0 and is admitted, 0.15 is stored a little
// above 0.15 and prints 0.2, while exact halves such as 0.25 and 6.25 print to the even digit.
std::vector<Case> admitlist_cases() {
  return {
      Case{"admitted_by_decreasing_rating", "admitlist", "3 6.0\n101 7.5\n102 5.9\n103 8.2\n",
           "103 8.2\n101 7.5\n"},
      Case{"rating_equal_to_threshold_is_admitted", "admitlist", "2 6\n1 6.0\n2 5.99\n",
           "001 6.0\n"},
      Case{"equal_ratings_keep_input_order", "admitlist", "4 5\n3 7.0\n1 7\n2 8\n4 7.00\n",
           "002 8.0\n003 7.0\n001 7.0\n004 7.0\n"},
      Case{"numbers_with_at_least_three_digits", "admitlist",
           "4 0\n7 4\n-5 3\n12345 2\n-2147483648 1\n",
           "007 4.0\n-05 3.0\n12345 2.0\n-2147483648 1.0\n"},
      Case{"nobody_admitted", "admitlist", "2 9\n1 1\n2 8.9\n", "None."},
      Case{"no_patients", "admitlist", "0 5", "None."},
      Case{"negative_count", "admitlist", "-3 5\n1 9\n", "None."},
      Case{"read_in_single_precision_reaches_the_threshold", "admitlist", "1 6.0\n1 5.99999999\n",
           "001 6.0\n"},
      Case{"single_precision_rounds_up_when_printed", "admitlist", "1 0.1\n1 0.15\n", "001 0.2\n"},
      Case{"exact_halves_print_to_even", "admitlist", "3 0\n1 0.25\n2 0.35\n3 6.25\n",
           "003 6.2\n002 0.3\n001 0.2\n"},
      Case{"negative_and_tiny_ratings", "admitlist", "3 -1\n1 -0.04\n2 1e-50\n3 -0.96\n",
           "002 0.0\n001 -0.0\n003 -1.0\n"},
      Case{"largest_rating", "admitlist", "1 3.4028235e38\n1 3.4028235e38\n",
           "001 340282346638528859811704183484516925440.0\n"},
      made_later("999_patients_of_equal_rating_keep_input_order", "admitlist", full_ward),
      refused("more_than_999_patients", "admitlist", "1000 5.0\n",
              "line 1: expected at most 999 patients, found 1000"),
      refused("a_count_refused_on_its_own_line_not_the_thresholds", "admitlist", "1000\n\n5.0\n",
              "line 1: expected at most 999 patients, found 1000"),
      refused("the_last_rating_with_a_decimal_comma", "admitlist", "2 1.0\n1 5\n2 1,5\n",
              "line 3: expected a real number, found \"1,5\""),
      refused("a_rating_with_a_decimal_comma_before_more", "admitlist", "2 1.0\n1 1,5\n2 5\n",
              "line 2: expected a real number, found \"1,5\""),
      refused("a_hexadecimal_rating", "admitlist", "1 1.0\n1 0x10\n",
              "line 2: expected a real number, found \"0x10\""),
      refused("an_exponent_glued_to_a_letter", "admitlist", "1 1e5x\n",
              "line 1: expected a real number, found \"1e5x\""),
      refused("a_number_glued_to_a_letter", "admitlist", "1 1\n7é 5\n",
              "line 2: expected a whole number, found \"7é\""),
      refused("threshold_not_a_number", "admitlist", "1 nan\n1 5\n",
              "line 1: expected a real number, found \"nan\""),
      refused("rating_infinite", "admitlist", "1 5\n1 inf\n",
              "line 2: expected a real number, found \"inf\""),
      refused("rating_beyond_single_precision", "admitlist", "2 5\n1 6\n2 1e39\n",
              "line 3: expected a real number within single precision, found \"1e39\""),
      refused("a_missing_pair", "admitlist", "2 5\n1 6\n",
              "line 2: expected a whole number, found end of input"),
      refused("a_missing_threshold", "admitlist", "2",
              "line 1: expected a real number, found end of input")};
}

// Admitlist cases, each named "admitlist_<case>".
INSTANTIATE_TEST_SUITE_P(Admitlist, ProgramTest, testing::ValuesIn(admitlist_cases()),
                         ProgramCaseName{});

// One character beyond the 254 a helixmate line may hold.
const std::string long_line(255, 'A');

// 99 strands of 254 letters, the most helixmate holds, and what it prints for them.
Case full_strand_table() {
  // 99 strands of 254 characters are both limits at once.
  Case c{"99_strands_of_254_letters", "helixmate", "99\n", ""};
  // Thirteen characters: the four bases in both cases, a space, then the upper-case bases again.
  const std::string letters = "ACGTacgt ACGT";
  for (int i = 0; i < 99; ++i) {
    std::string strand, mate;
    for (int j = 0; j < 254; ++j) {
      // Since 7 and 13 share no factor, each strand cycles through all thirteen characters; for
      // strand 0, letter 0 is 'A' and letter 1 is index 7, 't'.
      const char letter = letters[static_cast<std::size_t>(i + j * 7) % letters.size()];
      strand += letter;
      // Only upper-case bases are swapped; lower-case letters and the space are kept as they are,
      // as in the case turning "agTC" into "agAG".
      mate += letter == 'A'   ? 'T'
              : letter == 'T' ? 'A'
              : letter == 'C' ? 'G'
              : letter == 'G' ? 'C'
                              : letter;
    }
    c.input += strand + "\n";
    c.out += mate + "\n";
  }
  return c;
}

// Helixmate reads a count, ignores the rest of that line, then reads that many lines and writes
// each back with upper-case bases complemented and every other byte kept, NUL and byte-order mark
// included. A line holds at most 254 characters, counting the count's own line; more than 99
// strands, a longer line, or fewer lines than the count are refused. The first case's name says it
// writes after reading all; the test checks only the final bytes.
std::vector<Case> helixmate_cases() {
  return {
      Case{"complements_after_reading_all", "helixmate", "2\nATTGCC\nagTC\n", "TAACGG\nagAG\n"},
      Case{"a_byte_order_mark_inside_a_strand_is_kept", "helixmate",
           "\xef\xbb\xbf"
           "1\nA\xef\xbb\xbf"
           "C\n",
           "T\xef\xbb\xbf"
           "G\n"},
      Case{"each_letter_changes_once", "helixmate", "1\nATGCA\n", "TACGT\n"},
      Case{"a_nul_byte_is_a_character_kept", "helixmate", std::string("1\nA\0C\n", 6),
           std::string("T\0G\n", 4)},
      Case{"empty_strand_prints_an_empty_line", "helixmate", "3\nA\n\nG\n", "T\n\nC\n"},
      Case{"text_after_the_count_is_no_strand", "helixmate", "1 ACGT more\nAT\n", "TA\n"},
      Case{"text_glued_to_the_count_is_no_strand", "helixmate", "1ACGT\nAT\n", "TA\n"},
      Case{"crlf_line_ends", "helixmate", "2\r\nAC\r\nG T\r\n", "TG\nC A\n"},
      Case{"last_strand_without_line_end", "helixmate", "2\nAC\nGT", "TG\nCA\n"},
      Case{"zero_strands", "helixmate", "0", ""},
      Case{"negative_count_reads_no_line", "helixmate", "-1\nAT\n", ""},
      Case{"lines_after_the_last_strand_are_not_read", "helixmate", "1\nAT\n" + long_line, "TA\n"},
      made_later("99_strands_of_254_letters", "helixmate", full_strand_table),
      refused("more_than_99_strands", "helixmate", "100\n",
              "line 1: expected at most 99 strands, found 100"),
      refused("a_strand_longer_than_254", "helixmate", "2\nAC\n" + long_line + "\n",
              "line 3: expected a line of at most 254 characters, found a longer one"),
      refused("a_long_rest_of_the_count_line", "helixmate", "1" + long_line + "\nAC\n",
              "line 1: expected a line of at most 254 characters, found a longer one"),
      refused("a_last_line_of_256_without_line_end", "helixmate", "1\n" + std::string(256, 'A'),
              "line 2: expected a line of at most 254 characters, found a longer one"),
      refused("input_ending_before_the_strands", "helixmate", "3\nAC\nGT\n",
              "line 3: expected a line, found end of input"),
      refused("a_count_that_is_no_number", "helixmate", "two\nAC\nGT\n",
              "line 1: expected a whole number, found \"two\"")};
}

// Helixmate cases, each named "helixmate_<case>".
INSTANTIATE_TEST_SUITE_P(Helixmate, ProgramTest, testing::ValuesIn(helixmate_cases()),
                         ProgramCaseName{});

// Many strands, some with other characters, read across many refills of the input buffer.
Case long_stream() {
  // 20000 lines total several hundred kilobytes, so the program's input buffer is refilled many
  // times and lines straddle refills.
  Case c{"many_lines_across_buffer_refills", "helixmate-stream", "20000\n", ""};
  // 24 characters: upper-case bases plus '-' and 'x', which helixmate-stream drops.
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
    // Every third line ends in CR LF; the CR must be dropped with the line end, not answered.
    c.input += strand + (i % 3 == 0 ? "\r\n" : "\n");
    // An empty line prints nothing, but a line of only '-' and 'x' still prints a bare line end,
    // because only its complement is empty.
    if (!strand.empty()) c.out += mate + "\n";
  }
  return c;
}

// Unlike helixmate, helixmate-stream writes only the complements of upper-case bases, dropping
// every other byte. The rest of the count line is answered as a line of its own, even when the
// count is zero; an empty line prints nothing while a non-empty line with no bases prints a bare
// line end. Lines answered before a refusal stay on standard output, so those cases give both the
// answers and the message.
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
      refused("a_count_beyond_32_bits", "helixmate-stream", "4294967296\nAC\n",
              "line 1: expected a whole number from -2147483648 to 2147483647, found "
              "\"4294967296\"")};
}

// Helixmate-stream cases, each named "helixmate_stream_<case>" after test_name.
INSTANTIATE_TEST_SUITE_P(HelixmateStream, ProgramTest, testing::ValuesIn(helixmate_stream_cases()),
                         ProgramCaseName{});

// Every case above, its input given another way: as a file named on the command line, or in
// UTF-16 as PowerShell 5.1 and Notepad's "Unicode" write it, little-endian or big-endian, with
// a byte-order mark. Each gives the same output, refusal and exit status.
enum class Given { named_file, utf16le, utf16be };

// Each list is made again here and joined, so each case reruns three ways; made_later placeholders
// are copied as they are and made only in the test.
std::vector<Case> all_cases() {
  std::vector<Case> all;
  for (auto cases : {meanboard_cases, crestgrid_cases, admitlist_cases, helixmate_cases,
                     helixmate_stream_cases}) {
    const std::vector<Case> these = cases();
    all.insert(all.end(), these.begin(), these.end());
  }
  return all;
}

// The characters of UTF-8 text, or nothing where it is not UTF-8.
std::optional<std::u32string> decoded(std::string_view text) {
  // A code point never takes fewer bytes than one, so the byte count bounds the result.
  std::u32string points;
  points.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the sequence length; a byte from 0x80 to 0xBF can only
    // continue a sequence, so as a lead it marks the text as not UTF-8.
    const std::size_t size = lead < 0x80    ? 1
                             : lead >= 0xf0 ? 4
                             : lead >= 0xe0 ? 3
                             : lead >= 0xc0 ? 2
                                            : 0;
    // A sequence cut off by the end of the text is also not UTF-8.
    if (size == 0 || at + size > text.size()) return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For "é", C3 A9, the lead gives 3 and the continuation adds 0x29, so 3 << 6 | 0x29 = 0xE9.
    char32_t point = size == 1 ? lead : lead & (0xff >> (size + 1));
    for (std::size_t i = 1; i < size; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      // Every continuation byte must have the form 10xxxxxx; its low six bits are shifted in.
      if ((next & 0xc0) != 0x80) return std::nullopt;
      point = point << 6 | (next & 0x3f);
    }
    points += point;
    at += size;
  }
  return points;
}

// The text in UTF-16 with a byte-order mark, which takes the place of one at its start.
std::string utf16(std::u32string_view points, bool big_endian) {
  // A leading UTF-8 byte-order mark decodes to U+FEFF; dropping it keeps the output to a single
  // mark, the one written below.
  if (!points.empty() && points.front() == 0xfeff) points.remove_prefix(1);
  std::string bytes;
  // Four bytes per code point covers a surrogate pair; two more hold the mark.
  bytes.reserve(4 * points.size() + 2);
  // Writes one 16-bit unit in the chosen byte order.
  const auto unit = [&](char32_t value) {
    const auto high = static_cast<char>(value >> 8);
    const auto low = static_cast<char>(value & 0xff);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  };
  // The mark goes first, so the program can tell the byte order.
  unit(0xfeff);
  for (const char32_t point : points) {
    if (point < 0x10000) {
      unit(point);
    } else {
      // Code points above 0xFFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
      // high ten bits give D83D and low ten bits DE00.
      unit(0xd800 + ((point - 0x10000) >> 10));
      unit(0xdc00 + ((point - 0x10000) & 0x3ff));
    }
  }
  return bytes;
}

// Each case paired with one of the three ways of giving its input.
class GivenAnotherWayTest : public testing::TestWithParam<std::tuple<Case, Given>> {};

TEST_P(GivenAnotherWayTest, GivesTheSame) {
  // The case is made inside the test, as in ProgramTest, so large cases cost time only here.
  const Case c = std::get<0>(GetParam()).whole();
  const Given given = std::get<1>(GetParam());
  testing_support::Outcome outcome;
  // The input goes in a file whose path is the only argument; standard output and standard error
  // go to temporary files read after the child ends.
  if (given == Given::named_file) {
    // Standard input a pipe that nobody writes: reading it would wait for ever.
    const testing_support::NamedFile file(c.input);
    testing_support::TempFile out, err;
    int never_written[2];
    ASSERT_EQ(pipe(never_written), 0);
    const pid_t child = testing_support::spawn(c.program, never_written[0], out.fd(), err.fd(),
                                               {.args = {file.path()}});
    // A missing status becomes -1, which no case expects, so the test fails instead of reading an
    // empty value.
    outcome.status = testing_support::finish(child).value_or(-1);
    // Both pipe ends stay open until the child has finished, so a read of standard input would
    // wait, not see end of input.
    close(never_written[0]);
    close(never_written[1]);
    outcome.out = testing_support::read_all(out.fd());
    outcome.err = testing_support::read_all(err.fd());
  } else {
    // Only inputs that decode as UTF-8 can be re-encoded; inputs starting with FF FE or two zero
    // bytes test byte-order marks of their own and are skipped as well.
    const std::optional<std::u32string> points = decoded(c.input);
    if (!points || c.input.rfind("\xff\xfe", 0) == 0 ||
        c.input.rfind(std::string("\0\0", 2), 0) == 0) {
      GTEST_SKIP() << "not UTF-8 text";
    }
    // The same expected output, refusal and status apply to the UTF-16 input, so messages that
    // quote input, such as "7é", are still expected in UTF-8.
    outcome = run_program(c.program, utf16(*points, given == Given::utf16be));
  }
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
}

// Named "<program>_<case>_<way>".
std::string given_name(const testing::TestParamInfo<std::tuple<Case, Given>>& info) {
  // The array is indexed by the enum's value, so its order must follow the declaration:
  // named_file, utf16le, utf16be.
  const auto& [c, given] = info.param;
  constexpr std::array<const char*, 3> ways = {"named_file", "utf16le", "utf16be"};
  return testing_support::test_name(c.program) + "_" + c.name + "_" +
         ways[static_cast<std::size_t>(given)];
}

// Every case of every program, times the three ways.
INSTANTIATE_TEST_SUITE_P(Programs, GivenAnotherWayTest,
                         testing::Combine(testing::ValuesIn(all_cases()),
                                          testing::Values(Given::named_file, Given::utf16le,
                                                          Given::utf16be)),
                         given_name);

// Standard streams that cannot be read or written are reported like bad input.
struct StreamCase {
  const char* name;
  // Opened read-only before the run; a directory opens but fails when read.
  const char* input;   // a path opened as standard input
  // Opened write-only; a full device accepts the open but fails the write.
  const char* output;  // a path opened as standard output
  // The exact standard error expected, message and line end included.
  const char* err;
  friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class StreamErrorTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamErrorTest, IsReportedWithStatusOne) {
  const StreamCase& c = GetParam();
  // Both streams are opened in the test and passed to the child in place of a pipe.
  const int in = open(c.input, O_RDONLY);
  const int out = open(c.output, O_WRONLY);
  ASSERT_TRUE(in >= 0 && out >= 0);
  testing_support::TempFile err;
  const pid_t child = testing_support::spawn("meanboard", in, out, err.fd());
  // Both read and write failures end with status 1, the status of refused input.
  EXPECT_EQ(testing_support::finish(child), 1);
  EXPECT_EQ(testing_support::read_all(err.fd()), c.err);
  close(in);
  close(out);
}

// The full-device case reads the bundled example, so meanboard has valid input and reaches its
// write; the directory case fails at its first read. Both messages quote the system's error text.
INSTANTIATE_TEST_SUITE_P(
    Meanboard, StreamErrorTest,
    testing::Values(StreamCase{"input_is_a_directory", "/", "/dev/null",
                               "meanboard: read error: Is a directory\n"},
                    StreamCase{"output_device_is_full", EXAMPLE_DIR "/meanboard.txt", "/dev/full",
                               "meanboard: write error: No space left on device\n"}),
    CaseName{});

// The whole of a file.
std::string file_text(const std::string& path) {
  // Binary mode keeps the bytes as they are, carriage returns included.
  std::ifstream file(path, std::ios::binary);
  // EXPECT, not ASSERT: a missing file records a failure and yields an empty text, so the caller
  // goes on and reports a mismatch too.
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The command line, as the GNU tools take theirs: --help and --version, by any unambiguous
// abbreviation and anywhere among the arguments, answer without reading the input or
// pausing; one operand names the file to read, "-" standard input; "--" ends the options.
// An option no program takes, or a second operand, is refused with the usage status 2,
// reading nothing; a file that cannot be read with status 1.
enum class Gives { help, version, the_example, misuse, failure };

// One command line tried on every program; what it gives picks the checks that follow.
struct CommandLineCase {
  const char* name;
  friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
  // Any other argument is passed exactly as written.
  std::vector<std::string> args;  // "EXAMPLE" stands for the path of the program's example
  Gives gives;
  // For a misuse, the second line is added by the test.
  std::string why{};                       // after "PROG: " in a misuse or a failure
  // Only the dash case sets this, giving the example file as standard input.
  bool example_on_standard_input = false;  // otherwise a pipe that nobody writes
};

class CommandLineTest : public testing::TestWithParam<std::tuple<std::string, CommandLineCase>> {};

TEST_P(CommandLineTest, TakesItAsTheGnuToolsDo) {
  // The program under test and the command line, taken from the combined parameter.
  const auto& [program, c] = GetParam();
  // The example's path without extension: ".txt" holds its input, ".expected" its output.
  const std::string example = std::string(EXAMPLE_DIR) + "/" + program;
  testing_support::Launch launch;
  for (const std::string& arg : c.args)
    launch.args.push_back(arg == "EXAMPLE" ? example + ".txt" : arg);
  // Standard input a pipe that nobody writes, unless it is the example: reading it would wait
  // for ever.
  int never_written[2];
  ASSERT_EQ(pipe(never_written), 0);
  // The file is made in every case but used only when the example is standard input; otherwise it
  // is empty.
  const testing_support::NamedFile input(c.example_on_standard_input ? file_text(example + ".txt")
                                                                     : "");
  const int in =
      c.example_on_standard_input ? open(input.path().c_str(), O_RDONLY) : never_written[0];
  testing_support::TempFile out, err;
  const pid_t child = testing_support::spawn(program, in, out.fd(), err.fd(), launch);
  // The pipe's write end is still open here, so a program that read standard input where it should
  // not would wait, not see end of input.
  const auto status = testing_support::finish(child);
  if (c.example_on_standard_input) close(in);
  close(never_written[0]);
  close(never_written[1]);
  const std::string written = testing_support::read_all(out.fd());
  const std::string said = testing_support::read_all(err.fd());
  switch (c.gives) {
    case Gives::help: {
      EXPECT_EQ(status, 0);
      // rfind from position 0 is a prefix test: the help must begin with this usage line.
      EXPECT_EQ(written.rfind("Usage: " + program + " [OPTION]... [FILE]\n", 0), 0u) << written;
      EXPECT_NE(written.find("\nWith no FILE, or when FILE is -, read standard input.\n"),
                std::string::npos)
          << written;
      EXPECT_NE(written.find("\n      --version  output version information and exit\n"),
                std::string::npos)
          << written;
      const std::string last = "\nFull documentation: man " + program + "\n";
      // min keeps substr from throwing when the output is shorter than the last line; the
      // comparison then simply fails.
      EXPECT_EQ(written.substr(written.size() - std::min(written.size(), last.size())), last);
      // Every line fits a terminal of 80 columns without wrapping.
      std::istringstream lines(written);
      // Lines of up to 79 characters fit 80 columns without the cursor wrapping.
      for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
      EXPECT_EQ(said, "");
      break;
    }
    case Gives::version:
      EXPECT_EQ(status, 0);
      // CONSOLE_VERSION and CONSOLE_COPYRIGHT are supplied to the build; the whole text is matched
      // byte for byte.
      EXPECT_EQ(written, program + " (console programs) " + CONSOLE_VERSION + "\nCopyright (C) " +
                             CONSOLE_COPYRIGHT +
                             "\nLicense MIT: <https://opensource.org/license/mit>.\n"
                             "There is NO WARRANTY, to the extent permitted by law.\n");
      EXPECT_EQ(said, "");
      break;
    case Gives::the_example:
      EXPECT_EQ(status, 0);
      // Reading the example through a name, a dash or after "--" must give exactly its stored
      // output.
      EXPECT_EQ(written, file_text(example + ".expected"));
      EXPECT_EQ(said, "");
      break;
    case Gives::misuse:
      // Status 2 marks a bad command line; nothing is written to standard output.
      EXPECT_EQ(status, 2);
      EXPECT_EQ(written, "");
      // Two lines: the message, then the pointer to --help naming the program.
      EXPECT_EQ(said,
                program + ": " + c.why + "\nTry '" + program + " --help' for more information.\n");
      break;
    case Gives::failure:
      EXPECT_EQ(status, 1);
      EXPECT_EQ(written, "");
      // A file that cannot be read gives one line and status 1, with no hint line.
      EXPECT_EQ(said, program + ": " + c.why + "\n");
      break;
  }
}

// Every program times every command line. Help and version win wherever they appear, even beside
// operands that name no file, so options are all scanned before a file is opened. After "--",
// "--help" is only a file name. Names that would break the message onto more lines, or hold a
// quote or space, are quoted; "--vers=1" is resolved to --version before its argument is refused.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineTest,
    testing::Combine(
        testing::ValuesIn(testing_support::programs()),
        testing::Values(
            CommandLineCase{"help", {"--help"}, Gives::help},
            CommandLineCase{"help_abbreviated", {"--he"}, Gives::help},
            CommandLineCase{"help_among_operands", {"x", "--help", "y"}, Gives::help},
            CommandLineCase{"version", {"--version"}, Gives::version},
            CommandLineCase{"version_abbreviated_after_a_file", {"EXAMPLE", "--v"}, Gives::version},
            CommandLineCase{"a_named_file", {"EXAMPLE"}, Gives::the_example},
            CommandLineCase{"a_dash_reads_standard_input", {"-"}, Gives::the_example, "", true},
            CommandLineCase{
                "the_end_of_options_then_a_file", {"--", "EXAMPLE"}, Gives::the_example},
            CommandLineCase{"the_end_of_options_then_a_file_named_like_an_option",
                            {"--", "--help"},
                            Gives::failure,
                            "--help: No such file or directory"},
            CommandLineCase{"a_missing_file",
                            {"no-such-file"},
                            Gives::failure,
                            "no-such-file: No such file or directory"},
            CommandLineCase{"a_directory", {"/"}, Gives::failure, "/: Is a directory"},
            // Names as the GNU tools quote them: the message stays one line.
            CommandLineCase{"an_empty_name", {""}, Gives::failure, "'': No such file or directory"},
            CommandLineCase{"a_name_with_a_space_and_a_line_end",
                            {"my\nmarks file"},
                            Gives::failure,
                            "'my'$'\\n''marks file': No such file or directory"},
            CommandLineCase{"a_name_with_a_quote",
                            {"it's"},
                            Gives::failure,
                            "\"it's\": No such file or directory"},
            CommandLineCase{"a_name_beyond_ascii",
                            {"é.txt"},
                            Gives::failure,
                            "é.txt: No such file or directory"},
            CommandLineCase{
                "an_extra_operand", {"EXAMPLE", "more"}, Gives::misuse, "extra operand 'more'"},
            CommandLineCase{"an_extra_operand_with_a_line_end",
                            {"EXAMPLE", "a\nb"},
                            Gives::misuse,
                            "extra operand 'a\\nb'"},
            CommandLineCase{"an_unknown_long_option",
                            {"--frobnicate"},
                            Gives::misuse,
                            "unrecognized option '--frobnicate'"},
            CommandLineCase{"an_unknown_long_option_given_an_argument",
                            {"--frobnicate=1"},
                            Gives::misuse,
                            "unrecognized option '--frobnicate=1'"},
            CommandLineCase{
                "an_unknown_short_option", {"-h"}, Gives::misuse, "invalid option -- 'h'"},
            CommandLineCase{"an_option_given_an_argument",
                            {"--vers=1"},
                            Gives::misuse,
                            "option '--version' doesn't allow an argument"})),
    [](const testing::TestParamInfo<std::tuple<std::string, CommandLineCase>>& p) {
      // Named "<program>_<case>", with the program name passed through test_name.
      return testing_support::test_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
    });

// What helixmate-stream says of a HELIXMATE_PATH it does not take, when it takes `taken`.
std::string path_refused(const std::vector<std::string>& taken) {
  // The taken paths joined by ", ": {"avx2", "ssse3"} gives "avx2, ssse3".
  std::string listed;
  for (const std::string& path : taken)
    listed += (listed.empty() ? "" : ", ") + path;
  return "helixmate-stream: HELIXMATE_PATH names a path this processor does not take (it takes " +
         listed + ")\n";
}

// HELIXMATE_PATH, for tests and benchmarks, names the kernel's path; one this processor does
// not take is refused before anything is read, as a command line would be.
TEST(HelixmateStream, APathThisProcessorDoesNotTakeIsRefused) {
  // The paths this build and processor take, as the test support reports them.
  const std::vector<std::string> taken = testing_support::kernel_paths();
  for (const std::string_view path :
       {"avx512", "avx2", "ssse3", "neon", "portable", "AVX2", "any"}) {
    // Names the processor takes would run, so only the others are tried; "AVX2" checks that names
    // are matched with their case.
    if (std::find(taken.begin(), taken.end(), path) != taken.end()) continue;
    const auto outcome =
        run_program("helixmate-stream", "1\nAC\n", testing_support::on_path(std::string(path)));
    EXPECT_EQ(outcome.out, "") << path;
    EXPECT_EQ(outcome.err, path_refused(taken)) << path;
    // Status 2, as for a bad command line.
    EXPECT_EQ(outcome.status, 2) << path;
  }
}

// The paths offered follow what the C library says the processor has: a feature that glibc's
// tunable hides turns off every path that needs it, as on a processor without it, whose
// instructions the program would otherwise run.
struct HiddenFeature {
  // Written after the minus sign in GLIBC_TUNABLES.
  const char* name;  // as the tunable names it
  friend void PrintTo(const HiddenFeature& f, std::ostream* os) { *os << f.name; }
  // The paths expected to vanish when this feature is hidden.
  std::vector<std::string> turned_off;
};

class HiddenFeatureTest : public testing::TestWithParam<HiddenFeature> {};

TEST_P(HiddenFeatureTest, TurnsOffThePathsThatNeedIt) {
#if !defined(__x86_64__) || !defined(__GLIBC__)
  // GTEST_SKIP returns from the test, so nothing below runs elsewhere.
  GTEST_SKIP() << "the tunable hides features on x86-64 with glibc only";
#endif
  // The paths expected to remain are those reported taken, minus the ones this feature turns off.
  const std::vector<std::string>& off = GetParam().turned_off;
  std::vector<std::string> left;
  for (const std::string& path : testing_support::kernel_paths()) {
    if (std::find(off.begin(), off.end(), path) == off.end()) left.push_back(path);
  }
  // "any" names no path, so the program refuses it and lists the paths it takes, which shows what
  // hiding the feature left.
  testing_support::Launch launch = testing_support::on_path("any");
  // The tunable "glibc.cpu.hwcaps=-NAME" tells the C library to report the feature as absent.
  launch.environment.push_back(std::string("GLIBC_TUNABLES=glibc.cpu.hwcaps=-") + GetParam().name);
  const auto outcome = run_program("helixmate-stream", "1\nAC\n", launch);
  // Only the message is checked: it lists exactly the paths left.
  EXPECT_EQ(outcome.err, path_refused(left));
}

INSTANTIATE_TEST_SUITE_P(
    HelixmateStream, HiddenFeatureTest,
    testing::Values(HiddenFeature{"AVX512BW", {"avx512"}}, HiddenFeature{"AVX2", {"avx2"}},
                    HiddenFeature{"BMI1", {"avx512", "avx2"}}, HiddenFeature{"SSSE3", {"ssse3"}},
                    HiddenFeature{"POPCNT", {"avx512", "avx2", "ssse3"}}),
    [](const testing::TestParamInfo<HiddenFeature>& p) { return std::string(p.param.name); });

// Each program's bundled example gives the output stored beside it.
class ExampleTest : public testing::TestWithParam<std::string> {};

TEST_P(ExampleTest, GivesItsExpectedOutput) {
  // The example's path without extension, as in CommandLineTest.
  const std::string base = std::string(EXAMPLE_DIR) + "/" + GetParam();
  // The example file's contents are given as standard input.
  const auto outcome = run_program(GetParam(), file_text(base + ".txt"));
  EXPECT_EQ(outcome.out, file_text(base + ".expected"));
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

// The result goes out in one write, as a pipe that other writers share gets it whole: a write
// of at most a page is never interleaved with theirs.
TEST_P(ExampleTest, WritesItsResultInOneWrite) {
  const std::string base = std::string(EXAMPLE_DIR) + "/" + GetParam();
  // An empty result means packet-mode pipes are not available here, so the test is skipped.
  const auto writes = testing_support::run_program_writes(GetParam(), file_text(base + ".txt"));
  if (!writes) GTEST_SKIP() << "no pipes in packet mode";
  EXPECT_EQ(writes->status, 0);
  // Exactly one piece, equal to the whole expected output: any output split over several writes
  // shows as more pieces.
  EXPECT_EQ(writes->pieces, std::vector<std::string>{file_text(base + ".expected")});
}

// One example test per program, named after it through test_name.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, testing::ValuesIn(testing_support::programs()),
                         [](const testing::TestParamInfo<std::string>& program) {
                           return testing_support::test_name(program.param);
                         });

}  // namespace
