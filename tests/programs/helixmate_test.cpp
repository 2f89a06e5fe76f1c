// helixmate: its table of cases.

#include <string>
#include <vector>

#include "cases.hpp"

namespace testing_support {
namespace {

// One character over the 254 that a line may hold, so any case that reads it as a strand or as the
// rest of the count line expects a refusal.
const std::string long_line(255, 'A');

// 99 strands of 254 letters, the most helixmate holds, and what it prints for them.
Case full_strand_table() {
  // The count line asks for 99 strands, the most allowed (100 is refused below); the loop appends
  // each strand to the input and its mate to the expected output.
  Case c{"99_strands_of_254_letters", "helixmate", "99\n", ""};
  // Thirteen characters, so lowercase letters and the blank are included; the mapping below leaves
  // them as they are.
  const std::string letters = "ACGTacgt ACGT";
  for (int i = 0; i < 99; ++i) {
    std::string strand, mate;
    for (int j = 0; j < 254; ++j) {
      // Because 7 and 13 share no factor, each strand cycles through all 13 characters, offset by
      // i; for example i = 1, j = 2 gives (1 + 14) % 13 = 2, which is 'G'.
      const char letter = letters[static_cast<std::size_t>(i + j * 7) % letters.size()];
      strand += letter;
      // Only uppercase A, T, C and G are swapped, each exactly once; any other byte is copied
      // unchanged.
      mate += letter == 'A'   ? 'T'
              : letter == 'T' ? 'A'
              : letter == 'C' ? 'G'
              : letter == 'G' ? 'C'
                              : letter;
    }
    // Each strand is exactly 254 characters, right at the line limit, so none may be refused.
    c.input += strand + "\n";
    c.out += mate + "\n";
  }
  return c;
}

}  // namespace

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

// Runs each case through ProgramTest, naming each test with ProgramCaseName.
INSTANTIATE_TEST_SUITE_P(Helixmate, ProgramTest, testing::ValuesIn(helixmate_cases()),
                         ProgramCaseName{});

}  // namespace testing_support
