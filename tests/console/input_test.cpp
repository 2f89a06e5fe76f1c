// The reader of the layouts: whole numbers and reals as words, lines, line numbers, and
// what the reader looks at beyond what it consumes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <tuple>
#include "case_name.hpp"
#include "reader.hpp"

namespace {

using console::Input;
using console::Output;
using testing_support::CaseName;
using testing_support::longest;
using testing_support::Reader;
using testing_support::refusal;
using testing_support::TextSink;
using testing_support::TextSource;

// ---- whole numbers

struct WholeCase {
  const char* name;
  friend void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::int32_t value;
  std::string rest;  // the line left after the number
};

class WholeTest : public testing::TestWithParam<WholeCase> {};

// Each case runs with chunk sizes 1 and 4096 and must give the same number and rest both times.
TEST_P(WholeTest, ReadsNumberAndLeavesTheRest) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    Reader r(GetParam().text, chunk);
    // The number is read first, and then the rest of its line, so a case checks both what was
    // consumed and what was left.
    EXPECT_EQ(r.in.whole(), GetParam().value) << "chunk " << chunk;
    // The rest begins right after the number's last digit. For "+7 x" that leaves " x", and for
    // "42\n" it leaves "" because the line ends at the line feed. For "8\r\nnext" it also leaves
    // "", never "next", since CR LF ends the line.
    EXPECT_EQ(r.in.line(longest), GetParam().rest) << "chunk " << chunk;
  }
}

// The many_leading_zeros case puts 610 digits before the value is whole, so leading zeros push a
// number neither out of range nor into the 24-character cut that far_too_large shows.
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
  // The whole expected message, starting with its "line N: " prefix.
  std::string refusal;
};

class WholeRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(WholeRefusalTest, RefusesWithLineAndWord) {
  Reader r(GetParam().text);
  // The refusal helper returns the message of the refusal that whole() raises. The value of
  // whole() is thrown away because only the message is checked.
  EXPECT_EQ(refusal([&] { (void)r.in.whole(); }), GetParam().refusal);
}

// The range message without its line prefix and quoted word, so out-of-range cases can add both
// around it.
constexpr const char* range = "expected a whole number from -2147483648 to 2147483647";
constexpr const char* utf32 =
    "line 1: expected text in ASCII, UTF-8 or UTF-16, found a UTF-32 byte-order mark (save the "
    "file as UTF-8)";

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
        RefusalCase{"continuation_bytes_alone_cut_short", std::string(30, '\x80'),
                    [] {
                      // The word is thirty lone continuation bytes. The cut at 24 bytes shows 24
                      // of them, each escaped as \x80, so the escaped text is four times longer
                      // than the bytes it stands for.
                      std::string shown = "line 1: expected a whole number, found \"";
                      for (int i = 0; i < 24; ++i)
                        shown += "\\x80";
                      return shown + "...\"";
                    }()},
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
  // leading_whole, unlike whole(), takes only the digits and leaves whatever is glued to them. So
  // "3.5" gives 3, and ".5" stays as the start of the line.
  for (const auto& [text, value, rest] :
       {std::tuple{"12abc\n", 12, "abc"}, std::tuple{"3.5", 3, ".5"},
        std::tuple{"-0 x", 0, " x"}}) {
    Reader r(text);
    EXPECT_EQ(r.in.leading_whole(), value) << text;
    EXPECT_EQ(r.in.line(longest), rest) << text;
  }
}

TEST(Console, NumbersSpreadOverLinesKeepTheirLineNumbers) {
  Reader r("1\n2 3\r\n\n4 x");
  EXPECT_EQ(r.in.whole(), 1);
  EXPECT_EQ(r.in.line_number(), 1);
  EXPECT_EQ(r.in.whole(), 2);
  EXPECT_EQ(r.in.whole(), 3);
  EXPECT_EQ(r.in.line_number(), 2);
  EXPECT_EQ(r.in.whole(), 4);
  EXPECT_EQ(r.in.line_number(), 4);
  EXPECT_EQ(refusal([&] { (void)r.in.whole(); }), "line 4: expected a whole number, found \"x\"");
}

// ---- reals, as words of the input

// A float's bits, so that -0.0 and 0.0 tell apart.
std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// What C's strtof makes of the text: correctly rounded, straight to float.
float c_float(const std::string& text) {
  return std::strtof(text.c_str(), nullptr);
}

struct RealCase {
  const char* name;
  friend void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::string rest;
  // An empty value_of means the text itself is handed to strtof.
  std::string value_of{};  // where it differs from the text, the text C reads for the value
};

class RealTest : public testing::TestWithParam<RealCase> {};

TEST_P(RealTest, RoundsOnceToFloatAndLeavesTheRest) {
  const std::string& text = GetParam().text;
  // The value expected is the one strtof gives. It is compared by bits, so -0.0 read as 0.0 fails.
  const float expected = c_float(GetParam().value_of.empty() ? text : GetParam().value_of);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    Reader r(text, chunk);
    // Only the first word is read. For "-0.25 +1" the " +1" is left as the rest.
    const float value = r.in.real();
    EXPECT_EQ(bits(value), bits(expected)) << text << ": " << value << " != " << expected;
    EXPECT_EQ(r.in.line(longest), GetParam().rest);
  }
}

// 16777217 is 2^24 + 1, right between two floats that differ by 2 there. The long_halfway_tail
// case has a single 1 after 250 zeros, and that 1 alone lifts it above halfway to 16777218. The
// long_halfway_exact case has the same digits scaled back exactly, so it stays halfway and rounds
// to even.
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
        RealCase{"rounds_up_to_the_smallest_subnormal", "8e-46", ""},
        RealCase{"eight_zeros_of_the_fraction_then_digits", "0.0000000015", ""},
        RealCase{"negative_underflow", "-1e-99999999999", ""},
        RealCase{"many_digits", "0." + std::string(300, '0') + "1e301", ""},
        RealCase{"long_halfway_tail", "16777217." + std::string(250, '0') + "1", ""},
        RealCase{"long_halfway_exact", "16777217" + std::string(250, '0') + "e-250", ""}),
    CaseName{});

class RealRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RealRefusalTest, RefusesWithLineAndWord) {
  Reader r(GetParam().text);
  EXPECT_EQ(refusal([&] { (void)r.in.real(); }), GetParam().refusal);
}

// The message stops before ", found" so each case can add the word it expects.
constexpr const char* beyond = "line 1: expected a real number within single precision";

// The nan, -inf and 0x10 forms that strtof takes are refused here as words that are not real
// numbers. Only values beyond the largest float get the single-precision message.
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

// ---- lines

TEST(Console, LinesEndAtLineFeedWithoutTheCarriageReturnBeforeIt) {
  Reader r("one\r\ntwo\rthree\n\nlast");
  // The carriage return before a line feed is dropped. A lone one, as in "two\rthree", stays
  // inside the line.
  EXPECT_EQ(r.in.line(longest), "one");
  EXPECT_EQ(r.in.line(longest), "two\rthree");
  EXPECT_EQ(r.in.line(longest), "");
  EXPECT_EQ(r.in.line(longest), "last");
  EXPECT_EQ(refusal([&] { (void)r.in.line(longest); }),
            "line 4: expected a line, found end of input");
}

TEST(Console, RestOfANumbersLineIsALineEvenAtTheEnd) {
  Reader r("3");
  EXPECT_EQ(r.in.whole(), 3);
  // After the number, the empty rest of its line is still a line. Only the read after that finds
  // the end of input.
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
  // max_line is 1022, so a longest line with its CR LF takes 1024 bytes. Chunk size 1 makes the
  // reader gather it a byte at a time.
  const std::string longest_line(Input::max_line, 'a');
  Reader fits(longest_line + "\r\n" + longest_line, 1);
  EXPECT_EQ(fits.in.line(Input::max_line), longest_line);
  EXPECT_EQ(fits.in.line(Input::max_line), longest_line);
  // Here 1025 characters come before the line feed, three more than allowed.
  Reader refused(longest_line + "aaa\n", 1);
  EXPECT_EQ(refusal([&] { (void)refused.in.line(Input::max_line); }),
            "line 1: expected a line of at most 1022 characters, found a longer one");
}

// Once the input has ended, what is left is on the line the reader is at.
TEST(Console, TheLineOfWhatIsLeftAtTheEnd) {
  Reader r("x\nAB", 4096);
  EXPECT_EQ(r.in.line(longest), "x");
  // buffered_lines is empty once "AB" has been read up to the end, yet line_number stays at 2, the
  // line where the text was left.
  EXPECT_EQ(r.in.buffered_lines(), "");
  EXPECT_EQ(r.in.line_number(), 2);
}

TEST(Console, EmptyInputHasNoLine) {
  Reader r("");
  EXPECT_EQ(refusal([&] { (void)r.in.line(longest); }),
            "line 1: expected a line, found end of input");
}

struct LengthCase {
  const char* name;
  friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  bool fits;
};

class LineLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(LineLengthTest, HoldsAtMost254Characters) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
    Reader r("x\n" + GetParam().text, chunk);
    EXPECT_EQ(r.in.line(longest), "x");
    if (GetParam().fits) {
      // 254 characters fit whether the line ends in LF, CR LF or the end of input. The line end
      // itself is never counted.
      EXPECT_EQ(r.in.line(longest), std::string(254, 'a'));
    } else {
      EXPECT_EQ(refusal([&] { (void)r.in.line(longest); }),
                "line 2: expected a line of at most 254 characters, found a longer one");
    }
  }
}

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
  // The source hands out two bytes per read, so "1\n" and "2\n" each take one read.
  TextSource source("1\n2\n", 2);
  TextSink sink;
  std::vector<char> in_buffer(Input::min_buffer_size), out_buffer(Output::min_buffer_size);
  Output out(sink, out_buffer);
  Input in(source, in_buffer, &out);
  EXPECT_EQ(in.whole(), 1);
  out.put("one");
  // "one" is still held in the output buffer. Reading 1 needed no further read, so nothing flushed
  // it.
  EXPECT_EQ(sink.text, "");
  EXPECT_EQ(source.reads, 1);
  // Reading 2 needs a second read. The output tied to the input is flushed before that read, so
  // "one" reaches the sink first.
  EXPECT_EQ(in.whole(), 2);
  EXPECT_EQ(sink.text, "one");
  EXPECT_EQ(source.reads, 2);
}

// ---- inputs too long to write out

// Hands out each piece's text `times` times over, a buffer at a time, so that a reader meets
// billions of bytes without a test holding them.
class RepeatingSource final : public console::Source {
 public:
  struct Piece {
    std::string text;
    // How many copies of text follow one another before the next piece begins.
    std::size_t times = 1;
  };
  explicit RepeatingSource(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
  // Each call fills data with whole copies of the current piece, as many as both the space left
  // and the copies still owed allow. It then moves on to the next piece while room remains. For
  // example, with size 131072 and the piece "0" owed a billion times, fit is 131072 and one memset
  // fills the buffer.
  Result read_some(char* data, std::size_t size) override {
    std::size_t n = 0;
    while (piece_ < pieces_.size()) {
      const Piece& piece = pieces_[piece_];
      const std::size_t fit = std::min((size - n) / piece.text.size(), piece.times - done_);
      // A fit of zero means the next copy does not fit in the space left, so the copy is put off
      // to the next call rather than split.
      if (fit == 0) break;
      // A one-byte piece is filled with memset instead of one copy per byte, which matters for the
      // billion zeros.
      if (piece.text.size() == 1) {
        std::memset(data + n, piece.text[0], fit);
      } else {
        for (std::size_t i = 0; i < fit; ++i)
          piece.text.copy(data + n + i * piece.text.size(), piece.text.size());
      }
      n += fit * piece.text.size();
      done_ += fit;
      // Once every copy of a piece is out, the count restarts for the next piece.
      if (done_ == piece.times) ++piece_, done_ = 0;
    }
    // When every piece is out, n stays 0, and that is what the reader gets from then on.
    return {n, 0};
  }

 private:
  std::vector<Piece> pieces_;
  // The index of the piece being handed out.
  std::size_t piece_ = 0;
  // How many copies of that piece have been handed out so far.
  std::size_t done_ = 0;
};

// A buffer as large as the programs', so that the billions of bytes take few refills.
struct LongReader {
  explicit LongReader(std::vector<RepeatingSource::Piece> pieces, std::int64_t first_line = 1)
      : source(std::move(pieces)), buffer(1 << 17), in(source, buffer, nullptr, first_line) {}
  RepeatingSource source;
  std::vector<char> buffer;
  Input in;
};

// The count starts a few lines short of 2^31, as if that many had been read.
TEST(Console, LineNumbersGoOnPast32Bits) {
  LongReader r({{"\n", 9}, {"x"}}, (std::int64_t{1} << 31) - 3);
  EXPECT_EQ(refusal([&] { (void)r.in.whole(); }),
            "line 2147483654: expected a whole number, found \"x\"");
}

// A billion zeros after the point move the scale as far as the exponent moves it back.
TEST(Console, RealsOfAnyLengthMeetTheirExponent) {
  // "0." then a billion zeros and a 5 gives 5 × 10^-1000000001. The exponent 1000000001 brings it
  // back to exactly 5.
  LongReader near({{"0."}, {"0", 1'000'000'000}, {"5e1000000001"}});
  EXPECT_EQ(near.in.real(), 5.0f);
  // With an exponent 49 larger, the value is 5e49, beyond the largest float. The word shown is cut
  // after its first 24 characters: "0." and 22 zeros.
  LongReader far({{"0."}, {"0", 1'000'000'000}, {"5e1000000050"}});
  EXPECT_EQ(refusal([&] { (void)far.in.real(); }),
            "line 1: expected a real number within single precision, found "
            "\"0.0000000000000000000000...\"");
}

}  // namespace
