// admitlist: its table of cases.

#include <cstdio>
#include <string>
#include <vector>

#include "cases.hpp"

namespace testing_support {
namespace {

// Patients 1 to 999, all with rating 5.0: all admitted, in input order.
Case full_ward() {
  // The header asks for 999 patients at threshold 5; the loop then appends one input line and one
  // expected line per patient. Every rating equals the threshold, so every patient is admitted.
  // Since equal ratings keep input order, the expected output follows the loop order.
  Case c{"999_patients_of_equal_rating_keep_input_order", "admitlist", "999 5\n", ""};
  for (int i = 1; i <= 999; ++i) {
    // Input numbers are written without padding, as in "7 5.0".
    c.input += std::to_string(i) + " 5.0\n";
    char line[16];
    // The expected output pads numbers to at least three digits, so 7 becomes "007 5.0" and 999
    // stays "999 5.0". The longest line, "999 5.0\n", needs 9 bytes with its terminator, so 16 is
    // enough.
    std::snprintf(line, sizeof line, "%03d 5.0\n", i);
    c.out += line;
  }
  return c;
}

}  // namespace

std::vector<Case> admitlist_cases() {
  // The 999-patient case is added through made_later, so its large input is built by full_ward
  // only when its own test runs, not in every test process that loads this table.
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

// Each case becomes one ProgramTest instance, named "admitlist_" plus the case name by
// ProgramCaseName.
INSTANTIATE_TEST_SUITE_P(Admitlist, ProgramTest, testing::ValuesIn(admitlist_cases()),
                         ProgramCaseName{});

}  // namespace testing_support
