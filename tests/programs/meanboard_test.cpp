// meanboard: its table of cases.

#include <string>
#include <vector>

#include "cases.hpp"

namespace testing_support {
namespace {

// Seven entrants 4 to 10 whose means, 1.33 to 3.33, are below any other in these cases.
const std::string low_rows = "4 0 0 4\n5 0 0 5\n6 0 0 6\n7 0 0 7\n8 0 0 8\n9 0 0 9\n10 0 0 10\n";
// The expected lines for low_rows, highest mean first, each as entrant-mark-mark-mark-mean with
// the mean to two decimals. For example, "10 0 0 10" gives 10/3 = 3.333…, shown as 3.33, and "4 0
// 0 4" gives 4/3, shown as 1.33. Cases that put low_rows after their own rows append this after
// their own expected lines, since those rows have higher means.
const std::string low_lines =
    "10-0-0-10-3.33\n9-0-0-9-3.00\n8-0-0-8-2.67\n7-0-0-7-2.33\n6-0-0-6-2.00\n5-0-0-5-1.67\n"
    "4-0-0-4-1.33\n";
// Nine entrants in all: rfind("10 ") finds the start of the last row of low_rows, as "10\n" holds
// no space, so the substring keeps entrants 4 to 9 and drops entrant 10. The input then ends where
// a tenth entrant should begin.
const std::string nine_rows =
    "1 1 1 1\n2 2 2 2\n3 3 3 3\n" + low_rows.substr(0, low_rows.rfind("10 "));

}  // namespace

// Each Case holds a name, the program "meanboard", its input and the output expected. A
// refused(...) entry holds a message in place of an output, naming the input line and the token
// found or the end of input.
std::vector<Case> meanboard_cases() {
  // Means are the sum of the three marks over three, printed to two decimals, and a minus sign
  // follows the dash separator as is. For example, "3 100 100 99" gives 299/3 = 99.666…, shown as
  // 99.67, and "5 -1 2 3" becomes "5--1-2-3-1.33". The two UTF-32 cases build their input with an
  // explicit length of 8, because the bytes hold NULs that a plain literal would stop at.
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

// Runs every entry of meanboard_cases() through the ProgramTest fixture. As the suite's name
// generator, ProgramCaseName{} gives each test its name, so every case name must be unique and a
// valid test name.
INSTANTIATE_TEST_SUITE_P(Meanboard, ProgramTest, testing::ValuesIn(meanboard_cases()),
                         ProgramCaseName{});

}  // namespace testing_support
