// Model-based testing with hostile input: each built program gets a few hundred mutated and
// random inputs (fixed seed and count). Every run must either give exactly what a model of
// the program's layout, written independently with the C library, computes, with status 0,
// or refuse with one line on standard error and status 1, having written nothing
// (helixmate-stream: only the answers to earlier lines). helixmate-stream runs them on every
// path of its kernel this processor takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kernel_paths.hpp"
#include "process.hpp"

namespace {

// ---- a model of the layouts, written from their description with the C library

// Why the input is refused: the line and what was expected there.
struct Refusal {
  std::int64_t line = 0;
  std::string expected;
};

class Text {
 public:
  // A UTF-8 byte-order mark at the very start is no part of the text.
  explicit Text(std::string text) : s_(std::move(text)) {
    if (s_.rfind("\xef\xbb\xbf", 0) == 0) s_.erase(0, 3);
  }

  // A whole number; with `whole_word`, as every program but the strand ones reads its
  // numbers, one followed by white space or the end of the text.
  std::optional<std::int32_t> whole(bool whole_word = true) {
    skip_space();
    std::size_t i = at_;
    if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < s_.size() && is_digit(s_[i]))
      ++i;
    if (i == digits) return refuse("a whole number");
    if (whole_word && !word_ends(i)) return refuse("a whole number");
    const std::string number = s_.substr(at_, i - at_);
    std::size_t first = digits;  // leading zeros do not count towards the length
    while (first + 1 < i && s_[first] == '0')
      ++first;
    // Leading zeros aside, more than ten digits are beyond 32 bits whatever they are.
    constexpr const char* range = "a whole number from -2147483648 to 2147483647";
    const std::string_view significant(s_.data() + first, i - first);
    if (significant.size() > 10) return refuse(range);
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX) return refuse(range);
    at_ = i;
    return static_cast<std::int32_t>(value);
  }

  std::optional<float> real() {
    skip_space();
    std::size_t i = at_;
    if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s_.size() && is_digit(s_[i]))
      ++i, ++digits;
    if (i < s_.size() && s_[i] == '.') {
      ++i;
      while (i < s_.size() && is_digit(s_[i]))
        ++i, ++digits;
    }
    if (digits == 0) return refuse("a real number");
    if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && is_digit(s_[j])) {
        while (j < s_.size() && is_digit(s_[j]))
          ++j;
        i = j;
      }
    }
    if (!word_ends(i)) return refuse("a real number");
    const std::string number = s_.substr(at_, i - at_);
    const float value = std::strtof(number.c_str(), nullptr);
    if (std::isinf(value)) return refuse("a real number within single precision");
    at_ = i;
    return value;
  }

  std::optional<std::string> line() {
    const bool at_line_start = at_ == 0 || s_[at_ - 1] == '\n';
    const std::size_t feed = s_.find('\n', at_);
    std::string text;
    if (feed != std::string::npos) {
      text = s_.substr(at_, feed - at_);
      if (!text.empty() && text.back() == '\r') text.pop_back();
    } else if (at_ < s_.size() || (!at_line_start && !last_line_taken_)) {
      text = s_.substr(at_);
    } else {
      return refuse("a line");
    }
    if (text.size() > 254) return refuse("a line of at most 254 characters");
    if (feed != std::string::npos) {
      at_ = feed + 1;
    } else {
      at_ = s_.size();
      last_line_taken_ = true;
    }
    return text;
  }

  // The line the last number read is on.
  std::int64_t line_of_last() const { return line_at(at_ - 1); }

  // Refuses a count, read on `line`, beyond what a program holds.
  void refuse_count(std::int64_t line, const char* most) { refusal_ = {line, most}; }

  const Refusal& refusal() const { return refusal_; }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  void skip_space() {
    while (at_ < s_.size() && is_space(s_[at_]))
      ++at_;
  }
  bool word_ends(std::size_t at) const { return at == s_.size() || is_space(s_[at]); }
  // The line of the byte at `at`, counted from 1. At the end of the text, the last line
  // there is: a text that ends in a line feed has no line after it.
  std::int64_t line_at(std::size_t at) const {
    const auto feeds = std::count(s_.begin(), s_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    if (at == s_.size() && feeds > 0 && s_.back() == '\n') return feeds;
    return 1 + feeds;
  }
  std::nullopt_t refuse(const char* expected) {
    refusal_ = {line_at(at_), expected};
    return std::nullopt;
  }

  std::string s_;
  std::size_t at_ = 0;
  bool last_line_taken_ = false;
  Refusal refusal_;
};

// What a program gives for an input: its output, and whether it refuses and why.
struct Expected {
  std::string out;
  bool refused = false;
  Refusal why{};
};

Expected refusal(const Text& in, std::string out = "") {
  return {std::move(out), true, in.refusal()};
}

Expected count_refusal(Text& in, std::int64_t line, const char* most) {
  in.refuse_count(line, most);
  return refusal(in);
}

template <typename... Args>
std::string format(const char* layout, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, layout, args...);
  return text;
}

Expected meanboard(Text in) {
  struct Row {
    std::int32_t number, a, b, c;
    float mean;
  };
  std::array<Row, 10> rows{};
  for (Row& row : rows) {
    const auto number = in.whole(), a = in.whole(), b = in.whole(), c = in.whole();
    if (!number || !a || !b || !c) return refusal(in);
    const auto sum = static_cast<std::int64_t>(*a) + *b + *c;
    row = {*number, *a, *b, *c, static_cast<float>(static_cast<double>(sum) / 3.0)};
  }
  for (std::size_t i = 0; i < 9; ++i) {
    for (std::size_t j = i + 1; j < 10; ++j) {
      if (rows[j].mean > rows[i].mean) std::swap(rows[i], rows[j]);
    }
  }
  Expected result;
  for (const Row& r : rows) {
    result.out +=
        format("%d-%d-%d-%d-%.2f\n", r.number, r.a, r.b, r.c, static_cast<double>(r.mean));
  }
  return result;
}

Expected crestgrid(Text in) {
  const auto rows = in.whole();
  if (!rows) return refusal(in);
  const std::int64_t rows_line = in.line_of_last();
  const auto columns = in.whole();
  if (!columns) return refusal(in);
  const std::int64_t columns_line = in.line_of_last();
  if (*rows <= 0 || *columns <= 0) return {};
  if (*rows > 21) return count_refusal(in, rows_line, "at most 21 rows");
  if (*columns > 21) return count_refusal(in, columns_line, "at most 21 columns");
  std::vector<std::vector<std::int32_t>> height(static_cast<std::size_t>(*rows));
  for (auto& row : height) {
    for (int c = 0; c < *columns; ++c) {
      const auto h = in.whole();
      if (!h) return refusal(in);
      row.push_back(*h);
    }
  }
  Expected result;
  const auto at = [&](int r, int c) {
    return height[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  for (int r = 0; r < *rows; ++r) {
    for (int c = 0; c < *columns; ++c) {
      const bool top =
          (r == 0 || at(r - 1, c) <= at(r, c)) && (r + 1 == *rows || at(r + 1, c) <= at(r, c)) &&
          (c == 0 || at(r, c - 1) <= at(r, c)) && (c + 1 == *columns || at(r, c + 1) <= at(r, c));
      if (top) result.out += format("%d %d\n", r, c);
    }
  }
  return result;
}

char mate(char c) {
  return c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : c == 'G' ? 'C' : c;
}

Expected helixmate(Text in) {
  const auto count = in.whole(false);
  if (!count) return refusal(in);
  if (*count < 0) return {};
  if (*count > 99) return count_refusal(in, in.line_of_last(), "at most 99 strands");
  if (!in.line()) return refusal(in);
  Expected result;
  for (int i = 0; i < *count; ++i) {
    auto strand = in.line();
    if (!strand) return refusal(in);
    std::transform(strand->begin(), strand->end(), strand->begin(), mate);
    result.out += *strand + "\n";
  }
  return result;
}

Expected helixmate_stream(Text in) {
  const auto count = in.whole(false);
  if (!count) return refusal(in);
  Expected result;
  for (std::int64_t i = 0; i <= *count; ++i) {
    const auto line = in.line();
    if (!line) return refusal(in, result.out);
    if (line->empty()) continue;
    for (const char c : *line) {
      if (c == 'A' || c == 'C' || c == 'G' || c == 'T') result.out += mate(c);
    }
    result.out += '\n';
  }
  return result;
}

Expected admitlist(Text in) {
  const auto count = in.whole();
  if (!count) return refusal(in);
  const std::int64_t count_line = in.line_of_last();
  const auto threshold = in.real();
  if (!threshold) return refusal(in);
  if (*count > 999) return count_refusal(in, count_line, "at most 999 patients");
  std::vector<std::pair<std::int32_t, float>> admitted;
  for (int i = 0; i < *count; ++i) {
    const auto number = in.whole();
    if (!number) return refusal(in);
    const auto rating = in.real();
    if (!rating) return refusal(in);
    if (*rating >= *threshold) admitted.emplace_back(*number, *rating);
  }
  std::stable_sort(admitted.begin(), admitted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (admitted.empty()) return {"None."};
  Expected result;
  for (const auto& [number, rating] : admitted)
    result.out += format("%03d %.1f\n", number, static_cast<double>(rating));
  return result;
}

// ---- the inputs

struct Program {
  const char* name;
  Expected (*model)(Text);
  std::vector<std::string> seeds;
  bool every_path = false;  // run on every path of the kernel
};

const std::array<const char*, 19> interesting = {"2147483647",
                                                 "2147483648",
                                                 "-2147483648",
                                                 "-2147483649",
                                                 "0",
                                                 "-1",
                                                 "21",
                                                 "22",
                                                 "99",
                                                 "100",
                                                 "999",
                                                 "1000",
                                                 "1e39",
                                                 "nan",
                                                 "1e-50",
                                                 "3.4028236e38",
                                                 "0000000000000000000000000012",
                                                 "-.5e+2",
                                                 "1e"};
constexpr std::string_view alphabet = "0123456789-+.eE \n\r\t\v\fACGTagtxX\"\\";

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

  char any_byte() {
    return below(4) == 0 ? static_cast<char>(below(256)) : alphabet[below(alphabet.size())];
  }

  std::string random_input() {
    std::string text;
    for (std::size_t n = below(120); n > 0; --n)
      text += any_byte();
    return text;
  }

  std::string mutate(std::string text) {
    for (std::size_t n = 1 + below(4); n > 0; --n) {
      const std::size_t at = below(text.size() + 1);
      switch (below(7)) {
        case 0:
          if (at < text.size()) text[at] = any_byte();
          break;
        case 1:
          text.insert(at, 1, any_byte());
          break;
        case 2:
          text.erase(at, below(8));
          break;
        case 3:
          text.insert(at, text.substr(at, below(40)));
          break;
        case 4:
          text.resize(at);
          break;
        case 5:
          text.insert(at, std::string(" ") + interesting[below(interesting.size())] + " ");
          break;
        default:
          text.insert(at, std::string(250 + below(10), "ACGTx"[below(5)]) + "\n");
          break;
      }
    }
    return text;
  }

 private:
  std::mt19937 random_;
};

// Every input that once made a fuzzer fail, kept for the program.
std::vector<std::string> regressions(const std::string& program) {
  std::vector<std::string> inputs;
  const std::filesystem::path kept = std::filesystem::path(REGRESSION_DIR) / program;
  if (!std::filesystem::is_directory(kept)) return inputs;
  for (const auto& entry : std::filesystem::directory_iterator(kept)) {
    std::ifstream file(entry.path(), std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return inputs;
}

// The text the programs read: UTF-8 as it is, UTF-16 decoded; none where UTF-16 cannot be.
std::optional<std::string> as_utf8(const std::string& input) {
  const bool little = input.rfind("\xff\xfe", 0) == 0;
  if (!little && input.rfind("\xfe\xff", 0) != 0) return input;
  std::string text;
  for (std::size_t at = 2; at < input.size(); at += 2) {
    if (at + 1 >= input.size()) return std::nullopt;
    const auto unit = [&](std::size_t i) {
      const auto first = static_cast<unsigned char>(input[i]);
      const auto second = static_cast<unsigned char>(input[i + 1]);
      return little ? static_cast<unsigned>(second << 8 | first)
                    : static_cast<unsigned>(first << 8 | second);
    };
    unsigned point = unit(at);
    if (point >= 0xdc00 && point < 0xe000) return std::nullopt;
    if (point >= 0xd800 && point < 0xdc00) {
      if (at + 3 >= input.size() || unit(at + 2) < 0xdc00 || unit(at + 2) >= 0xe000)
        return std::nullopt;
      point = 0x10000 + ((point - 0xd800) << 10) + (unit(at + 2) - 0xdc00);
      at += 2;
    }
    if (point < 0x80) {
      text += static_cast<char>(point);
    } else if (point < 0x800) {
      text += static_cast<char>(0xc0 | point >> 6);
      text += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
      text += static_cast<char>(0xe0 | point >> 12);
      text += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (point & 0x3f));
    } else {
      text += static_cast<char>(0xf0 | point >> 18);
      text += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
      text += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (point & 0x3f));
    }
  }
  return text;
}

// What the model gives for an input; none for UTF-16 that cannot be decoded.
std::optional<Expected> modelled_text(const Program& program, const std::string& input) {
  if (input.rfind(std::string("\xff\xfe\0\0", 4), 0) == 0 ||
      input.rfind(std::string("\0\0\xfe\xff", 4), 0) == 0) {
    return Expected{"", true, {1, "text in ASCII, UTF-8 or UTF-16"}};
  }
  const std::optional<std::string> text = as_utf8(input);
  if (!text) return std::nullopt;
  return program.model(Text(*text));
}

// The inputs are run in shards, each its own test, so that every test stays short.
constexpr int shards = 4;
constexpr int inputs_per_program = 300;

// A shard of a program's inputs, on a path of the kernel or, for a program without one, none.
struct Run {
  Program program;
  std::string path;
  int shard;
  friend void PrintTo(const Run& r, std::ostream* os) { *os << r.program.name << " " << r.path; }
};

class ModelTest : public testing::TestWithParam<Run> {};

TEST_P(ModelTest, EveryInputGivesTheResultOrOneRefusal) {
  const Program& program = GetParam().program;
  const std::string& path = GetParam().path;
  const int shard = GetParam().shard;
  const testing_support::Launch launch =
      path.empty() ? testing_support::Launch{} : testing_support::on_path(path);
  // Every shard makes the same inputs and runs its share; the kept regressions come first.
  std::vector<std::string> inputs = regressions(program.name);
  Mutator mutator(20261211);
  for (int run = 0; run < inputs_per_program; ++run) {
    inputs.push_back(run % 5 == 4
                         ? mutator.random_input()
                         : mutator.mutate(program.seeds[mutator.below(program.seeds.size())]));
  }
  int valid = 0, refused = 0;
  for (std::size_t i = static_cast<std::size_t>(shard); i < inputs.size(); i += shards) {
    const std::string& input = inputs[i];
    const auto outcome = testing_support::run_program(program.name, input, launch);
    const std::string shown = testing::PrintToString(input);
    ASSERT_TRUE(outcome.status == 0 || outcome.status == 1) << shown << "\n" << outcome.err;
    const std::optional<Expected> modelled = modelled_text(program, input);
    if (!modelled) {
      // UTF-16 that cannot be decoded: refused or not as far as the layout reads it.
      ASSERT_LE(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      continue;
    }
    const Expected& expected = *modelled;
    if (outcome.status == 0) {
      ++valid;
      ASSERT_FALSE(expected.refused) << shown << "\nshould be refused, gave\n" << outcome.out;
      ASSERT_EQ(outcome.out, expected.out) << shown;
      ASSERT_EQ(outcome.err, "") << shown;
    } else {
      ++refused;
      ASSERT_TRUE(expected.refused) << shown << "\nrefused: " << outcome.err;
      ASSERT_EQ(outcome.out, expected.out) << shown;
      // The line, and what was expected there; what was found is the reader's to show.
      const std::string start = std::string(program.name) + ": line " +
                                std::to_string(expected.why.line) + ": expected " +
                                expected.why.expected + ", found ";
      ASSERT_EQ(outcome.err.rfind(start, 0), 0u) << shown << "\n" << outcome.err << start;
      ASSERT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      ASSERT_EQ(outcome.err.back(), '\n') << outcome.err;
    }
  }
  RecordProperty("valid", valid);
  RecordProperty("refused", refused);
  // The mutations reach both kinds of input.
  EXPECT_GT(valid, 0);
  EXPECT_GT(refused, 0);
}

const std::string board =
    "1 70 80 90\n2 90 85 81\n3 100 100 99\n4 55 60 65\n5 -1 2 3\n6 88 92 79\n7 90 85 80\n8 60 70 "
    "80\n"
    "9 95 90 85\n10 72 68 75\n";

const std::vector<Program> hostile_programs = {
    Program{"meanboard",
            meanboard,
            {board,
             "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 "
             "21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40"}},
    Program{"crestgrid",
            crestgrid,
            {"4 6\n1 3 2 5 5 0\n4 2 1 1 6 2\n3 8 2 0 1 7\n2 2 9 9 3 1\n", "2 3\n1 2 1\n3 1 4\n",
             "1 1 5"}},
    Program{"helixmate", helixmate, {"4 rest\nATTGCC\nagTC\n\nGATTACA\n", "2\r\nAC\r\nGT", "0"}},
    Program{"helixmate-stream",
            helixmate_stream,
            {"4 GA\nATTGCC\nagTC\n\nGATTACA\n", "2\r\nAC\r\nGT", "0 T"},
            true},
    Program{"admitlist",
            admitlist,
            {"8 6.0\n101 7.5\n102 5.9\n103 8.2\n104 6.0\n105 9.1\n106 7.5\n7 3.3\n1008 6.25\n",
             "3 6\n1 5.99999999\n2 0.15\n3 -0", "0 1", "1000\n\n6.0\n1 7\n"}}};

// Every program's shards, helixmate-stream's once on each path.
std::vector<Run> runs() {
  std::vector<Run> all;
  for (const Program& program : hostile_programs) {
    const std::vector<std::string> paths =
        program.every_path ? testing_support::kernel_paths() : std::vector<std::string>{""};
    for (const std::string& path : paths) {
      for (int shard = 0; shard < shards; ++shard)
        all.push_back({program, path, shard});
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Hostile, ModelTest, testing::ValuesIn(runs()),
                         [](const testing::TestParamInfo<Run>& p) {
                           std::string name = testing_support::test_name(p.param.program.name);
                           if (!p.param.path.empty()) name += "_" + p.param.path;
                           return name + "_" + std::to_string(p.param.shard);
                         });

}  // namespace
