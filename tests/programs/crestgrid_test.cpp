// crestgrid: its table of cases.

#include <string>
#include <vector>

#include "cases.hpp"

namespace testing_support {
namespace {

// A grid of the given size with every height equal, and its output: every cell.
Case level_grid(const char* name, int rows, int columns) {
  // The header is "rows columns", and every height is 7, so each cell ties its neighbours and
  // counts as a top. The expected output therefore lists every "row column" pair in scan order.
  // For example, 2 and 3 give input "2 3\n7 7 7 \n7 7 7 \n" and six lines from "0 0" to "1 2".
  Case c{name, "crestgrid", std::to_string(rows) + " " + std::to_string(columns) + "\n", ""};
  for (int r = 0; r < rows; ++r) {
    for (int col = 0; col < columns; ++col) {
      // Each height keeps a trailing space before the newline, so the program must accept
      // whitespace at the end of a line.
      c.input += "7 ";
      c.out.append(std::to_string(r)).append(" ").append(std::to_string(col)).append("\n");
    }
    c.input += "\n";
  }
  return c;
}

}  // namespace

std::vector<Case> crestgrid_cases() {
  // full_grid uses 21 by 21, the largest side the refusals allow. Its captureless lambda converts
  // to the Case(*)() that made_later takes, so its 441 cells are built only when that test runs. A
  // side of zero or below gives empty output and reads nothing further, even when the other side
  // exceeds 21. Checking the rows comes before reading any height.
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

// Each case becomes one ProgramTest instance, named "crestgrid_" plus the case name.
INSTANTIATE_TEST_SUITE_P(Crestgrid, ProgramTest, testing::ValuesIn(crestgrid_cases()),
                         ProgramCaseName{});

}  // namespace testing_support
