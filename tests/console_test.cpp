// The console layer at its edges: numbers, reals, lines, line numbers and formatted output.

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.hpp"
#include "console/failure.hpp"
#include "console/input.hpp"
#include "console/output.hpp"
#include "quoting.hpp"

namespace {

using testing_support::CaseName;

using console::Failure;
using console::Input;
using console::Output;

// Hands out its text `chunk` bytes at a time, as a pipe might.
class TextSource final : public console::Source {
 public:
  // Keeps the whole text and hands it out from the position at_, so the source reads it once from
  // start to end.
  TextSource(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  Result read_some(char* data, std::size_t size) override {
    // The bytes handed out are the least of the room asked for, the chunk and what is left. For
    // example, "1\n2\n" with chunk 2 gives "1\n", then "2\n", then 0 bytes on every later call,
    // which is how this source ends its input.
    const std::size_t n = std::min({size, chunk_, text_.size() - at_});
    std::memcpy(data, text_.data() + at_, n);
    at_ += n;
    // Every call is counted, including those that return no bytes, so a test can see exactly when
    // the reader went back to its source.
    ++reads;
    return {n, 0};
  }
  // Public so that tests can read it directly; it only grows.
  int reads = 0;

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

class TextSink final : public console::Sink {
 public:
  // With error set, it returns that error on every call without appending, and the failed call is
  // not counted in writes.
  int write_all(const char* data, std::size_t size) override {
    if (error != 0) return error;
    text.append(data, size);
    ++writes;
    return 0;
  }
  // Each call is counted and returns close_error, so a test can check that a close failure is
  // reported and that close is called only once.
  int close() override {
    ++closes;
    return close_error;
  }
  // Everything written, in order, across all successful calls.
  std::string text;
  int writes = 0;
  int error = 0;
  int closes = 0;
  int close_error = 0;  // a failure only closing shows
};

// The longest line the tests read, as the strand programs do.
constexpr std::size_t longest = 254;

// Input over a text, read one byte at a time or in one go, with the smallest buffer so that
// every read crosses refills.
struct Reader {
  // Members are built in the order they are declared, so source and buffer already exist when in
  // is given references to them. Reordering the fields would hand Input unbuilt objects.
  explicit Reader(std::string text, std::size_t chunk = 1)
      : source(std::move(text), chunk), buffer(Input::min_buffer_size), in(source, buffer) {}
  TextSource source;
  std::vector<char> buffer;
  Input in;
};

// The refusal a read throws, as "line N: message".
template <typename Read>
std::string refusal(Read read) {
  // Only console::Failure is caught. Any other exception passes through and fails the test on its
  // own.
  try {
    read();
  } catch (const Failure& failure) {
    return "line " + std::to_string(failure.line()) + ": " + failure.message();
  }
  // A fixed text for a read that returned, so a test can assert that nothing was thrown by
  // comparing strings.
  return "no refusal";
}

// ---- whole numbers

struct WholeCase {
  const char* name;
  // Lets googletest print a case by its name instead of dumping the fields' bytes when a
  // parameterised test fails.
  friend void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::int32_t value;
  // What line() returns right after whole(); empty when the number ends its line or the input.
  std::string rest;  // the line left after the number
};

class WholeTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeTest, ReadsNumberAndLeavesTheRest) {
  // Chunk 1 makes every byte a separate read, so each number and line end crosses refills of the
  // smallest buffer. Chunk 4096 hands the whole text over in one read.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    Reader r(GetParam().text, chunk);
    // The chunk is printed with a failure, because the same case runs twice.
    EXPECT_EQ(r.in.whole(), GetParam().value) << "chunk " << chunk;
    EXPECT_EQ(r.in.line(longest), GetParam().rest) << "chunk " << chunk;
  }
}

// many_leading_zeros is far longer than the 24 characters a refusal shows, and it must still give
// the largest value. every_white_space leaves " " because the number's line continues after it.
// The UTF-8 byte-order mark is skipped only at the very start.
INSTANTIATE_TEST_SUITE_P(
    Console, WholeTest,
    testing::Values(
        WholeCase{"plain", "42\n", 42, ""}, WholeCase{"plus", "+7 x", 7, " x"},
        WholeCase{"minus", "-13", -13, ""}, WholeCase{"minus_zero", "-0", 0, ""},
        WholeCase{"leading_zeros", "007", 7, ""},
        WholeCase{"many_leading_zeros", std::string(600, '0') + "2147483647", 2147483647, ""},
        WholeCase{"largest", "2147483647", 2147483647, ""},
        WholeCase{"smallest", "-2147483648", std::numeric_limits<std::int32_t>::min(), ""},
        WholeCase{"every_white_space", " \t\n\v\f\r\n 5 ", 5, " "},
        WholeCase{"crlf_after", "8\r\nnext", 8, ""},
        WholeCase{"utf8_byte_order_mark_at_the_start", "\xef\xbb\xbf-12 x", -12, " x"}),
    CaseName{});

struct RefusalCase {
  const char* name;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::string refusal;
};

class WholeRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Uses the default chunk of 1, so each refusal is also found while bytes arrive one at a time.
TEST_P(WholeRefusalTest, RefusesWithLineAndWord) {
  Reader r(GetParam().text);
  EXPECT_EQ(refusal([&] { (void)r.in.whole(); }), GetParam().refusal);
}

// Shared by the cases that are well formed but outside the 32-bit range.
constexpr const char* range = "expected a whole number from -2147483648 to 2147483647";
constexpr const char* utf32 =
    "line 1: expected text in ASCII, UTF-8 or UTF-16, found a UTF-32 byte-order mark (save the "
    "file as UTF-8)";

// A word glued to a letter is refused as no number even when its digits exceed 32 bits. Only a
// well-formed number gets the range message. Words longer than 24 bytes are cut with "...".
// a_letter_cut_short drops the three-byte euro sign whole rather than split it, leaving 23 ones.
// Bytes that are not printable UTF-8 are shown as \x escapes.
INSTANTIATE_TEST_SUITE_P(
    Console, WholeRefusalTest,
    testing::Values(
        RefusalCase{"empty", "", "line 1: expected a whole number, found end of input"},
        RefusalCase{"only_space", " \n ", "line 2: expected a whole number, found end of input"},
        RefusalCase{"ends_after_line", "\n\n\n",
                    "line 3: expected a whole number, found end of input"},
        RefusalCase{"letter", "\n\nx7 8", "line 3: expected a whole number, found \"x7\""},
        RefusalCase{"lone_sign", "- 5", "line 1: expected a whole number, found \"-\""},
        RefusalCase{"sign_at_end", "+", "line 1: expected a whole number, found \"+\""},
        RefusalCase{"double_sign", "--5", "line 1: expected a whole number, found \"--5\""},
        RefusalCase{"one_past_largest", "2147483648",
                    std::string("line 1: ") + range + ", found \"2147483648\""},
        RefusalCase{"one_past_smallest", "\n-2147483649",
                    std::string("line 2: ") + range + ", found \"-2147483649\""},
        RefusalCase{"far_too_large", "99999999999999999999999999999999",
                    std::string("line 1: ") + range + ", found \"999999999999999999999999...\""},
        // A number is a whole word: whatever is glued to it is shown with it.
        RefusalCase{"a_decimal_point", "\n75.9", "line 2: expected a whole number, found \"75.9\""},
        RefusalCase{"a_letter_after", "4x\n", "line 1: expected a whole number, found \"4x\""},
        RefusalCase{"a_minus_inside", "12-3 4", "line 1: expected a whole number, found \"12-3\""},
        RefusalCase{"a_nul_after", std::string("7\0 8", 4),
                    "line 1: expected a whole number, found \"7\\x00\""},
        RefusalCase{"glued_beyond_32_bits", "99999999999x",
                    "line 1: expected a whole number, found \"99999999999x\""},
        RefusalCase{"glued_and_long", std::string(30, '1') + "x",
                    "line 1: expected a whole number, found \"" + std::string(24, '1') + "...\""},
        RefusalCase{"a_letter_beyond_ascii", "1\xc3\xa9",
                    "line 1: expected a whole number, found \"1\xc3\xa9\""},
        RefusalCase{"a_letter_cut_short", std::string(23, '1') + "\xe2\x82\xac",
                    "line 1: expected a whole number, found \"" + std::string(23, '1') + "...\""},
        RefusalCase{"bytes_that_are_no_utf8", "\xc3(\xc0\xaf\xed\xa0\x80",
                    "line 1: expected a whole number, found \"\\xc3(\\xc0\\xaf\\xed\\xa0\\x80\""},
        RefusalCase{"c1_control_and_line_separator", "\xc2\x85\xe2\x80\xa8",
                    "line 1: expected a whole number, found \"\\xc2\\x85\\xe2\\x80\\xa8\""},
        RefusalCase{"control_bytes", "\x01\x7f\"\\",
                    "line 1: expected a whole number, found \"\\x01\\x7f\\\"\\\\\""},
        RefusalCase{"long_word", std::string(40, 'y'),
                    "line 1: expected a whole number, found \"" + std::string(24, 'y') + "...\""},
        RefusalCase{"utf32_little_endian", std::string("\xff\xfe\0\0005\0\0\0", 8), utf32},
        RefusalCase{"utf32_big_endian", std::string("\0\0\xfe\xff\0\0\0005", 8), utf32},
        RefusalCase{"utf16_not_a_number", std::string("\xff\xfe\n\0x\0", 6),
                    "line 2: expected a whole number, found \"x\""},
        RefusalCase{"half_a_byte_order_mark",
                    "\xef\xbb"
                    "5",
                    "line 1: expected a whole number, found \"\\xef\\xbb5\""},
        RefusalCase{"byte_order_mark_after_the_start",
                    " \xef\xbb\xbf"
                    "5",
                    "line 1: expected a whole number, found \"\\xef\\xbb\\xbf5\""}),
    CaseName{});

// A count whose line is read on as a line, as the strand programs read theirs: what is glued
// to the number is the start of that line.
TEST(Console, ALeadingWholeNumberLeavesWhatIsGluedToIt) {
  // Each tuple deduces const char*, int and const char*, so the binding needs no explicit types.
  for (const auto& [text, value, rest] :
       {std::tuple{"12abc\n", 12, "abc"}, std::tuple{"3.5", 3, ".5"},
        std::tuple{"-0 x", 0, " x"}}) {
    Reader r(text);
    // Unlike whole(), this stops at the first byte that is no digit instead of refusing the word,
    // and the rest of the line keeps that byte.
    EXPECT_EQ(r.in.leading_whole(), value) << text;
    EXPECT_EQ(r.in.line(longest), rest) << text;
  }
}

TEST(Console, NumbersSpreadOverLinesKeepTheirLineNumbers) {
  Reader r("1\n2 3\r\n\n4 x");
  EXPECT_EQ(r.in.whole(), 1);
  // After a read, line_number() reports the line where reading stopped.
  EXPECT_EQ(r.in.line_number(), 1);
  EXPECT_EQ(r.in.whole(), 2);
  EXPECT_EQ(r.in.whole(), 3);
  EXPECT_EQ(r.in.line_number(), 2);
  EXPECT_EQ(r.in.whole(), 4);
  EXPECT_EQ(r.in.line_number(), 4);
  EXPECT_EQ(refusal([&] { (void)r.in.whole(); }), "line 4: expected a whole number, found \"x\"");
}

// ---- reals

// A float's bits, so that -0.0 and 0.0 tell apart.
std::uint32_t bits(float value) {
  // Comparing bits rather than values tells -0.0 from 0.0 and lets no rounding difference hide
  // behind operator==.
  return std::bit_cast<std::uint32_t>(value);
}

// What C's strtof makes of the text: correctly rounded, straight to float.
float c_float(const std::string& text) {
  // With a null end pointer, any text strtof does not consume is ignored. Only the value matters
  // here.
  return std::strtof(text.c_str(), nullptr);
}

struct RealCase {
  const char* name;
  friend void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::string rest;
  // Left empty it means the text itself, so the expected value is read from the same characters
  // the reader gets.
  std::string value_of{};  // where it differs from the text, the text C reads for the value
};

class RealTest : public testing::TestWithParam<RealCase> {};

TEST_P(RealTest, RoundsOnceToFloatAndLeavesTheRest) {
  const std::string& text = GetParam().text;
  // The expected float is computed once, outside the chunk loop, because it does not depend on how
  // the text arrives.
  const float expected = c_float(GetParam().value_of.empty() ? text : GetParam().value_of);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    Reader r(text, chunk);
    const float value = r.in.real();
    // The value and the expected one are printed too, so a mismatch shows the numbers and not only
    // the bits.
    EXPECT_EQ(bits(value), bits(expected)) << text << ": " << value << " != " << expected;
    EXPECT_EQ(r.in.line(longest), GetParam().rest);
  }
}

// 16777217 is 2^24 + 1, exactly halfway between the floats 16777216 and 16777218. In
// long_halfway_tail a 1 placed 250 zeros after the point lifts it above the tie, so it rounds up.
// long_halfway_exact is exactly the tie, which rounds to even (down). A reader that drops late
// digits gets one of the two wrong.
INSTANTIATE_TEST_SUITE_P(
    Console, RealTest,
    testing::Values(
        RealCase{"whole", "6", ""}, RealCase{"fraction", "7.5", ""},
        RealCase{"no_integer_part", ".5", ""}, RealCase{"no_fraction_digits", "5.", ""},
        RealCase{"signs", "-0.25 +1", " +1"}, RealCase{"negative_zero", "-0.0", ""},
        RealCase{"exponent", "1e3", ""}, RealCase{"signed_exponent", "2.5E-3\tx", "\tx"},
        RealCase{"exponent_plus", "1e+2", ""}, RealCase{"rounds_up_to_six", "5.99999999", ""},
        RealCase{"point_one_five", "0.15", ""}, RealCase{"largest", "3.4028235e38", ""},
        RealCase{"halfway_below_overflow", "3.40282356e38", ""},
        RealCase{"smallest_subnormal", "1e-45", ""}, RealCase{"underflows_to_zero", "1e-50", ""},
        RealCase{"negative_underflow", "-1e-99999999999", ""},
        RealCase{"many_digits", "0." + std::string(300, '0') + "1e301", ""},
        RealCase{"long_halfway_tail", "16777217." + std::string(250, '0') + "1", ""},
        RealCase{"long_halfway_exact", "16777217" + std::string(250, '0') + "e-250", ""}),
    CaseName{});

TEST(Console, RealsRoundLikeTheCLibrary) {
  // A fixed seed makes the 20000 texts the same on every run, so a failure can be reproduced from
  // the text it prints.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 30), exponent(-60, 45);
  for (int i = 0; i < 20000; ++i) {
    // The point's position is a digit taken modulo the length, so it falls within the first ten
    // places. When it is 0, the text starts with ".", as in ".123e4".
    const int digits = length(random), point = digit(random) % digits;
    std::string text;
    for (int n = 0; n < digits; ++n) {
      if (n == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    text += 'e';
    text += std::to_string(exponent(random));
    const float expected = c_float(text);
    // Texts that strtof sends to infinity are skipped: the reader refuses those, as the refusal
    // cases below show, rather than return infinity.
    if (std::isinf(expected)) continue;
    // One read hands over the whole text, so this test checks the rounding and not the refills.
    Reader r(text, 4096);
    const float value = r.in.real();
    // ASSERT stops at the first mismatch instead of reporting thousands of follow-on failures.
    ASSERT_EQ(bits(value), bits(expected)) << text;
  }
}

class RealRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RealRefusalTest, RefusesWithLineAndWord) {
  Reader r(GetParam().text);
  EXPECT_EQ(refusal([&] { (void)r.in.real(); }), GetParam().refusal);
}

// The range message on its own, before the word. The cases append ", found ..." to it.
constexpr const char* beyond = "line 1: expected a real number within single precision";

// As with whole numbers, a glued letter wins over range: "1e39x" is no real at all, while "1e39"
// is a real out of range. nan and inf are refused as words, not as values.
INSTANTIATE_TEST_SUITE_P(
    Console, RealRefusalTest,
    testing::Values(
        RefusalCase{"empty", "", "line 1: expected a real number, found end of input"},
        RefusalCase{"point_alone", ". 5", "line 1: expected a real number, found \".\""},
        RefusalCase{"sign_alone", "-", "line 1: expected a real number, found \"-\""},
        RefusalCase{"nan", "nan", "line 1: expected a real number, found \"nan\""},
        // A real is a whole word too.
        RefusalCase{"a_decimal_comma", "1,5", "line 1: expected a real number, found \"1,5\""},
        RefusalCase{"hexadecimal", "0x10", "line 1: expected a real number, found \"0x10\""},
        RefusalCase{"a_bare_exponent_letter", "1e", "line 1: expected a real number, found \"1e\""},
        RefusalCase{"an_exponent_without_digits", "1e+x",
                    "line 1: expected a real number, found \"1e+x\""},
        RefusalCase{"a_letter_after_the_exponent", "1e5x",
                    "line 1: expected a real number, found \"1e5x\""},
        RefusalCase{"a_letter_after_zeros", "0.000x",
                    "line 1: expected a real number, found \"0.000x\""},
        RefusalCase{"glued_beyond_single_precision", "1e39x",
                    "line 1: expected a real number, found \"1e39x\""},
        RefusalCase{"infinity", "-inf", "line 1: expected a real number, found \"-inf\""},
        RefusalCase{"above_largest", "3.4028236e38",
                    std::string(beyond) + ", found \"3.4028236e38\""},
        RefusalCase{"far_above", "1e39", std::string(beyond) + ", found \"1e39\""},
        // 100000 * 2^64: an exponent that is not kept from overflowing reads as 0.
        RefusalCase{"huge_exponent", "1e1844674407370955161600000",
                    std::string(beyond) + ", found \"1e1844674407370955161600...\""}),
    CaseName{});

// ---- texts from outside, in messages

struct QuotingCase {
  const char* name;
  friend void PrintTo(const QuotingCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  // Left bare when nothing in it needs quoting. Otherwise single-quoted, with bytes that are not
  // printable spliced in as $'...' octal escapes, as the cases show.
  std::string as_name;      // a file name, as the GNU tools quote one
  // Always single-quoted; a single quote, a backslash and non-printing bytes are escaped inside
  // the quotes instead of splicing.
  std::string as_argument;  // a command-line argument
};

class QuotingTest : public testing::TestWithParam<QuotingCase> {};

// Whatever a name or an argument holds, the message stays one line: what a terminal shows as
// a character is shown as it is, and every other byte is escaped.
TEST_P(QuotingTest, KeepsAMessageOnOneLine) {
  // Both quotings of the same text are checked in one case, so the two styles can be compared side
  // by side.
  EXPECT_EQ(console::quoted_name(GetParam().text), GetParam().as_name);
  EXPECT_EQ(console::quoted_argument(GetParam().text), GetParam().as_argument);
}

// A lone single quote switches the name to double quotes; with a $ beside it, the quote is spliced
// as '\''. # and ~ force quotes only as the first character, while { forces them only alone.
// Printable letters beyond ASCII stay as they are, but the C1 control U+0085 is escaped byte by
// byte.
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
        QuotingCase{"an_escape", "a\x1b", "'a'$'\\033'", "'a\\033'"},
        QuotingCase{"a_byte_of_no_utf8", "\xff", "''$'\\377'", "'\\377'"},
        QuotingCase{"a_c1_control", "\xc2\x85", "''$'\\302\\205'", "'\\302\\205'"},
        QuotingCase{"letters_beyond_ascii", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9",
                    "'\xc3\xa9t\xc3\xa9'"},
        QuotingCase{"a_letter_and_a_space", "x \xc3\xa9", "'x \xc3\xa9'", "'x \xc3\xa9'"},
        QuotingCase{"a_comment_sign_first", "#x", "'#x'", "'#x'"},
        QuotingCase{"a_comment_sign_later", "x#", "x#", "'x#'"},
        QuotingCase{"a_home_sign_first", "~x", "'~x'", "'~x'"},
        QuotingCase{"a_brace_alone", "{", "'{'", "'{'"},
        QuotingCase{"a_brace_among_others", "a{", "a{", "'a{'"}),
    CaseName{});

// ---- lines

TEST(Console, LinesEndAtLineFeedWithoutTheCarriageReturnBeforeIt) {
  Reader r("one\r\ntwo\rthree\n\nlast");
  EXPECT_EQ(r.in.line(longest), "one");
  EXPECT_EQ(r.in.line(longest), "two\rthree");
  EXPECT_EQ(r.in.line(longest), "");
  EXPECT_EQ(r.in.line(longest), "last");
  EXPECT_EQ(refusal([&] { (void)r.in.line(longest); }),
            "line 4: expected a line, found end of input");
}

TEST(Console, RestOfANumbersLineIsALineEvenAtTheEnd) {
  // "3" ends the input without a line feed, yet the rest of its line still reads as "" once. Only
  // the next read finds end of input.
  Reader r("3");
  EXPECT_EQ(r.in.whole(), 3);
  EXPECT_EQ(r.in.line(longest), "");
  EXPECT_EQ(refusal([&] { (void)r.in.line(longest); }),
            "line 1: expected a line, found end of input");
}

TEST(Console, TheLongestLineIsTheReadersChoice) {
  Reader r("abc\nabcd\n");
  EXPECT_EQ(r.in.line(3), "abc");
  EXPECT_EQ(refusal([&] { (void)r.in.line(3); }),
            "line 2: expected a line of at most 3 characters, found a longer one");
}

// The longest line the layer reads fills its look-ahead, CR LF included.
TEST(Console, TheLayersLongestLineFillsTheLookAhead) {
  // The message fixes max_line at 1022 characters. With CR LF that makes 1024 bytes, which the
  // first reader takes at its full limit.
  const std::string longest_line(Input::max_line, 'a');
  Reader fits(longest_line + "\r\n" + longest_line, 1);
  EXPECT_EQ(fits.in.line(Input::max_line), longest_line);
  EXPECT_EQ(fits.in.line(Input::max_line), longest_line);
  // Three characters over the limit, one byte at a time, are refused rather than cut off.
  Reader refused(longest_line + "aaa\n", 1);
  EXPECT_EQ(refusal([&] { (void)refused.in.line(Input::max_line); }),
            "line 1: expected a line of at most 1022 characters, found a longer one");
}

TEST(Console, EmptyInputHasNoLine) {
  Reader r("");
  EXPECT_EQ(refusal([&] { (void)r.in.line(longest); }),
            "line 1: expected a line, found end of input");
}

// ---- UTF-16

// The little-endian UTF-16 of `utf8`, whose characters are given as their code points.
std::string utf16le(std::u32string_view points) {
  // The byte-order mark FF FE comes first, so the reader takes the rest as little-endian.
  std::string bytes = "\xff\xfe";
  // Low byte first, then the high byte, for each 16-bit unit.
  const auto unit = [&](char32_t value) {
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>(value >> 8);
  };
  for (const char32_t point : points) {
    if (point < 0x10000) {
      unit(point);
    } else {
      // Code points above the basic plane become a surrogate pair. For U+1F642: 0x1F642 - 0x10000
      // = 0xF642, whose top ten bits 0x3D give 0xD83D and whose low ten bits 0x242 give 0xDE42.
      // 0xD83D is the unit the refusal cases quote.
      unit(0xd800 + ((point - 0x10000) >> 10));
      unit(0xdc00 + ((point - 0x10000) & 0x3ff));
    }
  }
  return bytes;
}

// Read a byte at a time, so that every code unit and every surrogate pair is cut in two, then
// whole: the characters of all planes, as UTF-8, on the lines they are on; the first and
// last of each length of UTF-8, and those either side of the surrogates.
TEST(Console, Utf16IsReadAsItsCharactersInUtf8) {
  // The first line holds two numbers and CR LF. The second has one character on each side of every
  // UTF-8 length boundary and of the surrogate range, up to U+10FFFF.
  const std::string text = utf16le(
      U"12 -3\r\nA\u007f\u0080\u00e9\u07ff\u0800\u20ac\ud7ff\ue000\uffff\U00010000\U0001F642"
      U"\U0010FFFF\n7");
  // The same characters as UTF-8 bytes: one byte up to 0x7F, two up to 0x7FF, three up to 0xFFFF,
  // four beyond.
  const std::string line = std::string("A\x7f") + "\xc2\x80" + "\xc3\xa9" + "\xdf\xbf" +
                           "\xe0\xa0\x80" + "\xe2\x82\xac" + "\xed\x9f\xbf" + "\xee\x80\x80" +
                           "\xef\xbf\xbf" + "\xf0\x90\x80\x80" + "\xf0\x9f\x99\x82" +
                           "\xf4\x8f\xbf\xbf";
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    Reader r(text, chunk);
    // whole() skips the byte-order mark, as it does for UTF-8.
    EXPECT_EQ(r.in.whole(), 12);
    EXPECT_EQ(r.in.whole(), -3);
    // What is left of the first line after -3 is only CR LF, which reads as an empty line.
    EXPECT_EQ(r.in.line(longest), "");
    EXPECT_EQ(r.in.line(longest), line);
    EXPECT_EQ(r.in.line_number(), 3);
    EXPECT_EQ(r.in.whole(), 7);
    // No bytes are left waiting once the last number is read.
    EXPECT_EQ(r.in.unread(), 0u);
  }
}

// What a reader sharing the source would miss is counted in the source's own bytes.
TEST(Console, Utf16LookAheadIsCountedInItsOwnBytes) {
  // The last character of three UTF-8 bytes beside the first of four, whose first bytes
  // differ by one.
  Reader r(utf16le(U"5 \u00e9\uffff\U0001F642x"), 4096);
  EXPECT_EQ(r.in.whole(), 5);
  // After the 5, the space, é and U+FFFF take two bytes each in UTF-16, the pair for U+1F642 four,
  // and x two: 12. In UTF-8 the same characters would count 1 + 2 + 3 + 4 + 1 bytes.
  EXPECT_EQ(r.in.unread(), 2u + 2u + 2u + 4u + 2u);
}

struct Utf16RefusalCase {
  const char* name;
  friend void PrintTo(const Utf16RefusalCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::string refusal;
};

class Utf16RefusalTest : public testing::TestWithParam<Utf16RefusalCase> {};

// Text that is no UTF-16 is refused on the line it is on, once what comes before it is read.
TEST_P(Utf16RefusalTest, RefusesOnTheLineOfTheFault) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    Reader r(GetParam().text, chunk);
    // The text before the fault decodes as usual, so the first line arrives whole before any
    // refusal.
    EXPECT_EQ(r.in.line(longest), "1");
    EXPECT_EQ(refusal([&] {
                (void)r.in.line(longest);
                (void)r.in.line(longest);
              }),
              GetParam().refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Console, Utf16RefusalTest,
    testing::Values(
        Utf16RefusalCase{"an_odd_byte_at_the_end", utf16le(U"1\n2\n3") + "x",
                         "line 3: expected text in UTF-16, found an odd byte at its end"},
        Utf16RefusalCase{"a_low_surrogate_alone", utf16le(U"1\n2\n") + std::string("\x00\xdc", 2),
                         "line 3: expected text in UTF-16, found a lone surrogate (0xDC00)"},
        Utf16RefusalCase{"a_high_surrogate_at_the_end",
                         utf16le(U"1\n2\n3") + std::string("\x3d\xd8", 2),
                         "line 3: expected text in UTF-16, found a lone surrogate (0xD83D)"},
        Utf16RefusalCase{"a_high_surrogate_before_the_first_unit_past_the_low_ones",
                         utf16le(U"1\n2\n") + std::string("\x3d\xd8\x00\xe0", 4),
                         "line 3: expected text in UTF-16, found a lone surrogate (0xD83D)"},
        Utf16RefusalCase{"a_high_surrogate_before_a_letter",
                         utf16le(U"1\n2\n") + std::string("\x3d\xd8"
                                                          "A\0",
                                                          4),
                         "line 3: expected text in UTF-16, found a lone surrogate (0xD83D)"}),
    CaseName{});

struct LengthCase {
  const char* name;
  friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  // True when a line of exactly 254 'a' must come back; false when the read must be refused.
  bool fits;
};

class LineLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(LineLengthTest, HoldsAtMost254Characters) {
  // Chunk 100 makes the line end and the 254th character fall at different places within the
  // reads.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
    Reader r("x\n" + GetParam().text, chunk);
    EXPECT_EQ(r.in.line(longest), "x");
    if (GetParam().fits) {
      EXPECT_EQ(r.in.line(longest), std::string(254, 'a'));
    } else {
      EXPECT_EQ(refusal([&] { (void)r.in.line(longest); }),
                "line 2: expected a line of at most 254 characters, found a longer one");
    }
  }
}

// The limit counts characters before the line end: a CR before the LF does not count, and a last
// line with no end obeys the same limit.
INSTANTIATE_TEST_SUITE_P(
    Console, LineLengthTest,
    testing::Values(LengthCase{"lf_254", std::string(254, 'a') + "\nb", true},
                    LengthCase{"crlf_254", std::string(254, 'a') + "\r\n", true},
                    LengthCase{"last_254", std::string(254, 'a'), true},
                    LengthCase{"lf_255", std::string(255, 'a') + "\n", false},
                    LengthCase{"crlf_255", std::string(255, 'a') + "\r\n", false},
                    LengthCase{"last_255", std::string(255, 'a'), false},
                    LengthCase{"very_long", std::string(5000, 'a') + "\n", false}),
    CaseName{});

TEST(Console, TiedOutputIsFlushedBeforeInputWaits) {
  // Chunk 2 hands over "1\n" on the first read and "2\n" on the second, so the second whole() must
  // go back to the source.
  TextSource source("1\n2\n", 2);
  TextSink sink;
  std::vector<char> in_buffer(Input::min_buffer_size), out_buffer(Output::min_buffer_size);
  Output out(sink, out_buffer);
  // Ties the output to the input: before the input waits on its source, it flushes out.
  Input in(source, in_buffer, &out);
  EXPECT_EQ(in.whole(), 1);
  out.put("one");
  // put() only buffers; nothing reaches the sink until something flushes it.
  EXPECT_EQ(sink.text, "");
  // The first number and its line end arrived in one read, so the input has not gone back to the
  // source yet and has had no reason to flush.
  EXPECT_EQ(source.reads, 1);
  EXPECT_EQ(in.whole(), 2);
  // The refill for 2 flushed "one" first, so a prompt reaches the user before the program waits
  // for an answer.
  EXPECT_EQ(sink.text, "one");
  EXPECT_EQ(source.reads, 2);
}

// ---- inputs too long to write out

// Hands out each piece's text `times` times over, a buffer at a time, so that a reader meets
// billions of bytes without a test holding them.
class RepeatingSource final : public console::Source {
 public:
  // One text repeated times times; times defaults to 1.
  struct Piece {
    std::string text;
    std::size_t times = 1;
  };
  // Pieces are handed out in order, each repeated before the next starts.
  explicit RepeatingSource(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
  Result read_some(char* data, std::size_t size) override {
    std::size_t n = 0;
    while (piece_ < pieces_.size()) {
      const Piece& piece = pieces_[piece_];
      // Only whole copies of a piece are handed out: the count that fits in the room left, capped
      // by the copies still owed. When not one copy fits, the loop stops and returns what it has.
      const std::size_t fit = std::min((size - n) / piece.text.size(), piece.times - done_);
      if (fit == 0) break;
      // One-byte pieces such as the billion zeros are filled with memset instead of copied one by
      // one.
      if (piece.text.size() == 1) {
        std::memset(data + n, piece.text[0], fit);
      } else {
        for (std::size_t i = 0; i < fit; ++i)
          piece.text.copy(data + n + i * piece.text.size(), piece.text.size());
      }
      n += fit * piece.text.size();
      done_ += fit;
      // Once a piece has given all its copies, the next one starts from its first copy. The
      // position is kept across calls.
      if (done_ == piece.times) ++piece_, done_ = 0;
    }
    // Returns 0 bytes only when no copy fits, which ends the input once every piece is used up.
    return {n, 0};
  }

 private:
  std::vector<Piece> pieces_;
  std::size_t piece_ = 0;
  std::size_t done_ = 0;
};

// A buffer as large as the programs', so that the billions of bytes take few refills.
struct LongReader {
  // 1 << 17 is 131072 bytes, so a billion bytes take about 7600 refills. first_line lets the line
  // count start high without reading that many lines.
  explicit LongReader(std::vector<RepeatingSource::Piece> pieces, std::int64_t first_line = 1)
      : source(std::move(pieces)), buffer(1 << 17), in(source, buffer, nullptr, first_line) {}
  RepeatingSource source;
  std::vector<char> buffer;
  Input in;
};

// The count starts a few lines short of 2^31, as if that many had been read.
TEST(Console, LineNumbersGoOnPast32Bits) {
  // 2^31 - 3 is 2147483645; nine line feeds move it to 2147483654, where the x sits. That number
  // exceeds 32-bit int, so the count must be held in 64 bits.
  LongReader r({{"\n", 9}, {"x"}}, (std::int64_t{1} << 31) - 3);
  EXPECT_EQ(refusal([&] { (void)r.in.whole(); }),
            "line 2147483654: expected a whole number, found \"x\"");
}

// A billion zeros after the point move the scale as far as the exponent moves it back.
TEST(Console, RealsOfAnyLengthMeetTheirExponent) {
  // The 5 sits 1000000001 places after the point, and the exponent 1000000001 moves it back to 5
  // exactly.
  LongReader near({{"0."}, {"0", 1'000'000'000}, {"5e1000000001"}});
  EXPECT_EQ(near.in.real(), 5.0f);
  // Here the exponent exceeds that shift by 49, giving 5e49, beyond the float maximum of about
  // 3.4e38.
  LongReader far({{"0."}, {"0", 1'000'000'000}, {"5e1000000050"}});
  // The word shown is its first 24 characters: "0." and 22 zeros.
  EXPECT_EQ(refusal([&] { (void)far.in.real(); }),
            "line 1: expected a real number within single precision, found "
            "\"0.0000000000000000000000...\"");
}

// ---- output

TEST(Console, WholeNumbersPrintLikePrintf) {
  // The list includes INT32_MIN, whose magnitude has no positive int32 counterpart, and
  // 2147483647.
  for (const std::int32_t value : {0, 7, -5, 42, -42, 999, 1234, -1234, 2147483647,
                                   std::numeric_limits<std::int32_t>::min()}) {
    for (const int width : {0, 3}) {
      TextSink sink;
      std::vector<char> buffer(Output::min_buffer_size);
      Output out(sink, buffer);
      // Width 3 is matched against "%03d": it pads with zeros after the sign, so -5 prints as
      // "-05". Longer numbers are not cut.
      out.whole(value, width);
      out.flush();
      char expected[32];
      // snprintf gives the reference text for the same value and width.
      std::snprintf(expected, sizeof expected, width == 0 ? "%d" : "%03d", value);
      EXPECT_EQ(sink.text, expected) << value << " width " << width;
    }
  }
}

TEST(Console, RealsPrintLikePrintf) {
  // Fixed values come first, so they are checked at every number of decimals.
  std::vector<float> values = {
      0.0f,  -0.0f,      0.125f,     0.375f, 0.25f,         2.5f,           0.05f,  -0.04f,
      85.0f, 99.666664f, 1.3333334f, 0.15f,  3.4028235e38f, -3.4028235e38f, 1e-45f, 2147483648.0f};
  std::mt19937 random(7);
  while (values.size() < 200000) {
    // Random bits taken as a float reach every exponent, subnormals included. NaN and infinity are
    // dropped.
    const auto random_bits = static_cast<std::uint32_t>(random());
    float value;
    std::memcpy(&value, &random_bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    // Multiples of 1/64 from -156.25 to 156.25 are exact binary fractions, so many of them fall
    // exactly on decimal ties when rounded.
    values.push_back(static_cast<float>(static_cast<std::int32_t>(random() % 20001) - 10000) /
                     64.0f);
  }
  TextSink sink;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  std::string expected;
  // Every number of decimals it takes on the first values, and one and two on all.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float value = values[i];
    // The first 20000 values get 0 to 9 decimals; the rest only 1 and 2, keeping the output to a
    // few megabytes.
    const bool every = i < 20000;
    for (int decimals = every ? 0 : 1; decimals <= (every ? 9 : 2); ++decimals) {
      out.fixed(value, decimals);
      out.put('\n');
      char text[64];
      // A float widens to double exactly, so printf formats the same value that fixed() gets.
      std::snprintf(text, sizeof text, "%.*f\n", decimals, static_cast<double>(value));
      expected += text;
    }
  }
  out.flush();
  // Line by line, up to the first that differs: the whole texts are megabytes long.
  std::istringstream got(sink.text);
  std::istringstream wanted(expected);
  std::string got_line;
  std::string wanted_line;
  // The wanted text drives the loop, and ASSERT stops at the first differing line with its number.
  for (std::size_t line = 1; std::getline(wanted, wanted_line); ++line) {
    std::getline(got, got_line);
    ASSERT_EQ(got_line, wanted_line) << "line " << line;
  }
  // Nothing may be left over in the output after the last wanted line.
  EXPECT_FALSE(std::getline(got, got_line));
}

TEST(Console, FullBufferIsWrittenInOrder) {
  TextSink sink;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  std::string expected;
  // A thousand short lines add up to more than the smallest buffer holds, so the buffer must empty
  // itself partway through.
  for (int i = 0; i < 1000; ++i) {
    out.whole(i);
    out.put(" line\n");
    expected += std::to_string(i) + " line\n";
  }
  // A single put longer than the lines before it must still come out after them, in order.
  out.put(std::string(3000, 'z'));
  expected += std::string(3000, 'z');
  out.flush();
  EXPECT_EQ(sink.text, expected);
  // More than one write shows the buffer was emptied before flush, while the text above shows
  // nothing was lost or reordered.
  EXPECT_GT(sink.writes, 1);
}

TEST(Console, FailedWriteIsReportedOnceAndDropsThePending) {
  TextSink sink;
  // Every write fails with ENOSPC, and nothing reaches the text.
  sink.error = ENOSPC;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  out.put("lost");
  EXPECT_EQ(refusal([&] { out.flush(); }),
            "line 0: write error: " + std::string(std::strerror(ENOSPC)));
  // The failed bytes are dropped and the error is not raised again, so a second flush has nothing
  // left to write.
  EXPECT_EQ(refusal([&] { out.flush(); }), "no refusal");
}

// Some file systems report a failed write only when the file is closed.
TEST(Console, AFailureOnlyClosingShowsIsAWriteError) {
  TextSink sink;
  // The write goes through; only closing reports EIO.
  sink.close_error = EIO;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  out.put("all of it");
  // The close error is reported as a write error, like a failed write.
  EXPECT_EQ(refusal([&] { out.close(); }),
            "line 0: write error: " + std::string(std::strerror(EIO)));
  // The pending bytes were written before close() was called on the sink.
  EXPECT_EQ(sink.text, "all of it");
  // A second close() neither fails again nor calls the sink's close again, as the count of closes
  // shows.
  EXPECT_EQ(refusal([&] { out.close(); }), "no refusal");
  EXPECT_EQ(sink.closes, 1);
}

}  // namespace
