#pragma once

// The programs' tables of cases, each in its program's file: an input on standard input, then
// the exact standard output, standard error and exit status.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "process.hpp"

namespace testing_support {

struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  const char* program;
  std::string input;
  std::string out;
  std::string err{};
  int status = 0;
  // For a case too big to make at start in every test process: what makes it, when its
  // test runs.
  Case (*made)() = nullptr;

  // The whole case.
  Case whole() const { return made != nullptr ? made() : *this; }
};

// A case made only when its test runs.
inline Case made_later(const char* name, const char* program, Case (*made)()) {
  return {name, program, "", "", "", 0, made};
}

// A refusal: nothing on standard output, one line on standard error, status 1.
inline Case refused(const char* name, const char* program, std::string input,
                    const std::string& why) {
  return {name, program, std::move(input), "", std::string(program) + ": " + why + "\n", 1};
}

class ProgramTest : public testing::TestWithParam<Case> {};

// Named "<program>_<case>".
struct ProgramCaseName {
  std::string operator()(const testing::TestParamInfo<Case>& c) const {
    return testing_support::test_name(c.param.program) + "_" + c.param.name;
  }
};

// Each program's table.
std::vector<Case> meanboard_cases();
std::vector<Case> crestgrid_cases();
std::vector<Case> admitlist_cases();
std::vector<Case> helixmate_cases();
std::vector<Case> helixmate_stream_cases();

// The UTF-16 of ASCII text, with a byte-order mark, and `after` as it is: bytes beyond it.
std::string in_utf16(std::string_view ascii, bool big_endian, std::string_view after = "");

}  // namespace testing_support
