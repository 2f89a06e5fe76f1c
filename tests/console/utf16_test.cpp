// UTF-16 input, read as the same characters in UTF-8, as it arrives.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "encodings.hpp"
#include "reader.hpp"
#include "utf16.hpp"

namespace {

using testing_support::CaseName;
using testing_support::longest;
using testing_support::Reader;
using testing_support::refusal;

// ---- UTF-16

// Little-endian UTF-16, with a byte-order mark.
std::string utf16le(std::u32string_view points) {
  return testing_support::utf16(points, false);
}

// Read a byte at a time, so that every code unit and every surrogate pair is cut in two, then
// whole: the characters of all planes, as UTF-8, on the lines they are on; the first and
// last of each length of UTF-8, and those either side of the surrogates.
TEST(Console, Utf16IsReadAsItsCharactersInUtf8) {
  const std::string text = utf16le(
      U"12 -3\r\nA\u007f\u0080\u00e9\u07ff\u0800\u20ac\ud7ff\ue000\uffff\U00010000\U0001F642"
      U"\U0010FFFF\n7");
  const std::string line = std::string("A\x7f") + "\xc2\x80" + "\xc3\xa9" + "\xdf\xbf" +
                           "\xe0\xa0\x80" + "\xe2\x82\xac" + "\xed\x9f\xbf" + "\xee\x80\x80" +
                           "\xef\xbf\xbf" + "\xf0\x90\x80\x80" + "\xf0\x9f\x99\x82" +
                           "\xf4\x8f\xbf\xbf";
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    Reader r(text, chunk);
    EXPECT_EQ(r.in.whole(), 12);
    EXPECT_EQ(r.in.whole(), -3);
    EXPECT_EQ(r.in.line(longest), "");
    EXPECT_EQ(r.in.line(longest), line);
    EXPECT_EQ(r.in.line_number(), 3);
    EXPECT_EQ(r.in.whole(), 7);
    EXPECT_EQ(r.in.unread(), 0u);
  }
}

// What a reader sharing the source would miss is counted in the source's own bytes.
TEST(Console, Utf16LookAheadIsCountedInItsOwnBytes) {
  // The last character of three UTF-8 bytes beside the first of four, whose first bytes
  // differ by one.
  Reader r(utf16le(U"5 \u00e9\uffff\U0001F642x"), 4096);
  EXPECT_EQ(r.in.whole(), 5);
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

// A source that fails part-way through UTF-16: what came before the failure is read, then
// the failure is the reader's, as the source says it.
class FailingSource final : public console::Source {
 public:
  explicit FailingSource(std::string text) : text_(std::move(text)) {}
  Result read_some(char* data, std::size_t size) override {
    if (given_) return {0, EIO};
    given_ = true;
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(data, text_.data(), n);
    return {n, 0};
  }

 private:
  std::string text_;
  bool given_ = false;
};

TEST(Console, Utf16ThatFailsPartWayIsReadUpToTheFailure) {
  FailingSource source(utf16le(U"12\nAC\n\u00e9"));
  std::vector<char> buffer(console::Input::min_buffer_size);
  console::Input in(source, buffer);
  EXPECT_EQ(in.whole(), 12);
  EXPECT_EQ(in.line(longest), "");
  EXPECT_EQ(in.line(longest), "AC");
  EXPECT_EQ(refusal([&] { (void)in.line(longest); }),
            "line 0: read error: " + std::string(std::strerror(EIO)));
}

// Asked for little, the decoder hands out the whole characters that fit, one at a time where
// only one does, and says what it could not decode once all before it was handed out.
TEST(Console, Utf16HandsOutTheWholeCharactersThatFit) {
  testing_support::TextSource raw(utf16le(U"a\u00e9\U0001F642").substr(2) + "z", 4096);
  console::Utf16Source source(raw, false, "");
  std::string got;
  for (char room[4];;) {
    const console::Source::Result read = source.read_some(room, sizeof room);
    ASSERT_EQ(read.error, 0);
    if (read.size == 0) break;
    got.append(room, read.size);
  }
  EXPECT_EQ(got, "a\xc3\xa9\xf0\x9f\x99\x82");
  EXPECT_EQ(source.problem(), "an odd byte at its end");
}

}  // namespace
