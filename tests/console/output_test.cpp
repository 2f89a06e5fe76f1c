// Buffered output in the programs' formats, and what the sink says of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include "case_name.hpp"
#include "reader.hpp"

namespace {

using console::Output;
using testing_support::CaseName;
using testing_support::longest;
using testing_support::Reader;
using testing_support::refusal;
using testing_support::TextSink;

// ---- output

TEST(Console, WholeNumbersPrintLikePrintf) {
  for (const std::int32_t value : {0, 7, -5, 42, -42, 999, 1234, -1234, 2147483647,
                                   std::numeric_limits<std::int32_t>::min()}) {
    for (const int width : {0, 3}) {
      TextSink sink;
      std::vector<char> buffer(Output::min_buffer_size);
      Output out(sink, buffer);
      out.whole(value, width);
      out.flush();
      char expected[32];
      std::snprintf(expected, sizeof expected, width == 0 ? "%d" : "%03d", value);
      EXPECT_EQ(sink.text, expected) << value << " width " << width;
    }
  }
}

TEST(Console, RealsPrintLikePrintf) {
  std::vector<float> values = {
      0.0f,  -0.0f,      0.125f,     0.375f, 0.25f,         2.5f,           0.05f,  -0.04f,
      85.0f, 99.666664f, 1.3333334f, 0.15f,  3.4028235e38f, -3.4028235e38f, 1e-45f, 2147483648.0f};
  std::mt19937 random(7);
  while (values.size() < 200000) {
    const auto random_bits = static_cast<std::uint32_t>(random());
    float value;
    std::memcpy(&value, &random_bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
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
    const bool every = i < 20000;
    for (int decimals = every ? 0 : 1; decimals <= (every ? 9 : 2); ++decimals) {
      out.fixed(value, decimals);
      out.put('\n');
      char text[64];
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
  for (std::size_t line = 1; std::getline(wanted, wanted_line); ++line) {
    std::getline(got, got_line);
    ASSERT_EQ(got_line, wanted_line) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, got_line));
}

// What is not a number prints as printf prints it, whatever the decimals: an infinity and a
// NaN, with their signs.
TEST(Console, WhatIsNoNumberPrintsLikePrintf) {
  const float values[] = {
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
  for (const float value : values) {
    for (const int decimals : {0, 1, 2}) {
      TextSink sink;
      std::vector<char> buffer(Output::min_buffer_size);
      Output out(sink, buffer);
      out.fixed(value, decimals);
      out.flush();
      char expected[32];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
      EXPECT_EQ(sink.text, expected) << decimals;
    }
  }
}

// A byte put when the buffer is full goes after what filled it, once that is written out.
TEST(Console, AByteIntoAFullBufferFollowsIt) {
  TextSink sink;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  const std::string full(buffer.size(), 'f');
  out.put(full);
  EXPECT_EQ(sink.writes, 0);
  out.put('x');
  EXPECT_EQ(sink.text, full);
  out.flush();
  EXPECT_EQ(sink.text, full + "x");
  EXPECT_EQ(sink.writes, 2);
}

TEST(Console, FullBufferIsWrittenInOrder) {
  TextSink sink;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    out.whole(i);
    out.put(" line\n");
    expected += std::to_string(i) + " line\n";
  }
  out.put(std::string(3000, 'z'));
  expected += std::string(3000, 'z');
  out.flush();
  EXPECT_EQ(sink.text, expected);
  EXPECT_GT(sink.writes, 1);
}

TEST(Console, FailedWriteIsReportedOnceAndDropsThePending) {
  TextSink sink;
  sink.error = ENOSPC;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  out.put("lost");
  EXPECT_EQ(refusal([&] { out.flush(); }),
            "line 0: write error: " + std::string(std::strerror(ENOSPC)));
  EXPECT_EQ(refusal([&] { out.flush(); }), "no refusal");
}

// Some file systems report a failed write only when the file is closed.
TEST(Console, AFailureOnlyClosingShowsIsAWriteError) {
  TextSink sink;
  sink.close_error = EIO;
  std::vector<char> buffer(Output::min_buffer_size);
  Output out(sink, buffer);
  out.put("all of it");
  EXPECT_EQ(refusal([&] { out.close(); }),
            "line 0: write error: " + std::string(std::strerror(EIO)));
  EXPECT_EQ(sink.text, "all of it");
  EXPECT_EQ(refusal([&] { out.close(); }), "no refusal");
  EXPECT_EQ(sink.closes, 1);
}

}  // namespace
