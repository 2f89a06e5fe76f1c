// Texts from outside in messages: names, arguments and words, each kept to one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "quoting.hpp"
#include "reader.hpp"

namespace {

using testing_support::CaseName;
using testing_support::longest;
using testing_support::Reader;
using testing_support::refusal;

// ---- texts from outside, in messages

struct QuotingCase {
  const char* name;
  friend void PrintTo(const QuotingCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::string as_name;      // a file name, as the GNU tools quote one
  std::string as_argument;  // a command-line argument
};

class QuotingTest : public testing::TestWithParam<QuotingCase> {};

// Whatever a name or an argument holds, the message stays one line: what a terminal shows as
// a character is shown as it is, and every other byte is escaped.
TEST_P(QuotingTest, KeepsAMessageOnOneLine) {
  EXPECT_EQ(console::quoted_name(GetParam().text), GetParam().as_name);
  EXPECT_EQ(console::quoted_argument(GetParam().text), GetParam().as_argument);
}

INSTANTIATE_TEST_SUITE_P(
    Console, QuotingTest,
    testing::Values(
        QuotingCase{"plain", "marks.txt", "marks.txt", "'marks.txt'"},
        QuotingCase{"safe_signs", "a,b%+@]_-.c/d", "a,b%+@]_-.c/d", "'a,b%+@]_-.c/d'"},
        QuotingCase{"empty", "", "''", "''"},
        QuotingCase{"a_space", "my marks", "'my marks'", "'my marks'"},
        QuotingCase{"a_colon", "a:b", "'a:b'", "'a:b'"},
        QuotingCase{"shell_signs", "a$b*c", "'a$b*c'", "'a$b*c'"},
        QuotingCase{"a_single_quote", "it's", "\"it's\"", "'it\\'s'"},
        QuotingCase{"a_single_quote_and_a_sign", "it's $x", "'it'\\''s $x'", "'it\\'s $x'"},
        QuotingCase{"a_double_quote", "a\"b", "'a\"b'", "'a\"b'"},
        QuotingCase{"a_backslash", "a\\b", "'a\\b'", "'a\\\\b'"},
        QuotingCase{"a_line_end", "a\nb", "'a'$'\\n''b'", "'a\\nb'"},
        QuotingCase{"two_line_ends", "a\n\nb", "'a'$'\\n\\n''b'", "'a\\n\\nb'"},
        QuotingCase{"a_tab_last", "a\t", "'a'$'\\t'", "'a\\t'"},
        QuotingCase{"controls_with_letters", "\a\b\f\r\v", "''$'\\a\\b\\f\\r\\v'",
                    "'\\a\\b\\f\\r\\v'"},
        QuotingCase{"an_escape", "a\x1b", "'a'$'\\033'", "'a\\033'"},
        QuotingCase{"a_byte_of_no_utf8", "\xff", "''$'\\377'", "'\\377'"},
        QuotingCase{"a_c1_control", "\xc2\x85", "''$'\\302\\205'", "'\\302\\205'"},
        QuotingCase{"letters_beyond_ascii", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9",
                    "'\xc3\xa9t\xc3\xa9'"},
        QuotingCase{"a_letter_and_a_space", "x \xc3\xa9", "'x \xc3\xa9'", "'x \xc3\xa9'"},
        QuotingCase{"a_sign_of_the_first_two_byte_lead", "\xc2\xa9", "\xc2\xa9", "'\xc2\xa9'"},
        QuotingCase{"a_comment_sign_first", "#x", "'#x'", "'#x'"},
        QuotingCase{"a_comment_sign_later", "x#", "x#", "'x#'"},
        QuotingCase{"a_home_sign_first", "~x", "'~x'", "'~x'"},
        QuotingCase{"a_brace_alone", "{", "'{'", "'{'"},
        QuotingCase{"a_brace_among_others", "a{", "a{", "'a{'"},
        QuotingCase{"a_closing_brace_alone", "}", "'}'", "'}'"},
        QuotingCase{"a_comment_sign_after_a_space", "x y#z", "'x y#z'", "'x y#z'"},
        QuotingCase{"a_brace_after_a_space", "a b{", "'a b{'", "'a b{'"},
        QuotingCase{"a_single_quote_and_a_line_end", "it's\n", "'it'\\''s'$'\\n'", "'it\\'s\\n'"},
        // Not UTF-8: a character written longer than it needs, one beyond Unicode.
        QuotingCase{"an_overlong_form", "\xe0\x80\xaf", "''$'\\340\\200\\257'",
                    "'\\340\\200\\257'"},
        QuotingCase{"beyond_unicode", "\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'",
                    "'\\364\\220\\200\\200'"},
        QuotingCase{"a_paragraph_separator", "\xe2\x80\xa9", "''$'\\342\\200\\251'",
                    "'\\342\\200\\251'"}),
    CaseName{});

// Each printable character of ASCII between two letters: bare where a shell takes it as it
// is, in double quotes where it is a single quote, else in single quotes.
TEST(Console, EveryAsciiCharacterInANameIsQuotedAsAShellNeeds) {
  const std::string bare = "%+,-./@]_#~{}";
  for (char c = ' '; c <= '~'; ++c) {
    const std::string name = std::string("a") + c + "b";
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const std::string expected = letter || bare.find(c) != std::string::npos ? name
                                 : c == '\''                                 ? "\"a'b\""
                                 : c == '\\'                                 ? "'a\\b'"
                                                                             : "'" + name + "'";
    EXPECT_EQ(console::quoted_name(name), expected) << name;
  }
}

// A word cut short keeps whole characters: one its cut split is left to the "...", whatever
// its length; bytes that start no character stay, escaped.
TEST(Console, AWordCutShortKeepsWholeCharacters) {
  EXPECT_EQ(console::quoted_word("ab\xc3", true), "\"ab...\"");
  EXPECT_EQ(console::quoted_word("ab\xe2\x82", true), "\"ab...\"");
  EXPECT_EQ(console::quoted_word("ab\xf0\x9f\x99", true), "\"ab...\"");
  EXPECT_EQ(console::quoted_word("ab\xc3\xa9", true), "\"ab\xc3\xa9...\"");
  EXPECT_EQ(console::quoted_word("ab\xc0", true), "\"ab\\xc0...\"");
  EXPECT_EQ(console::quoted_word("ab\xc1", true), "\"ab\\xc1...\"");
  EXPECT_EQ(console::quoted_word("\x80", true), "\"\\x80...\"");
  EXPECT_EQ(console::quoted_word("ab\xc3", false), "\"ab\\xc3\"");
}

}  // namespace
