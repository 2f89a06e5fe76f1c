// Every program as a user runs it: its table of cases (each in its program's file) given on
// standard input, as a named file and in UTF-16; failing standard streams; the command
// line; and each program's example.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "case_name.hpp"
#include "cases.hpp"
#include "encodings.hpp"
#include "process.hpp"

namespace testing_support {

std::string in_utf16(std::string_view ascii, bool big_endian, std::string_view after) {
  return utf16(std::u32string(ascii.begin(), ascii.end()), big_endian).append(after);
}

TEST_P(ProgramTest, WritesExactlyWhatItShould) {
  const Case c = GetParam().whole();
  const auto outcome = run_program(c.program, c.input);
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
}

namespace {

// Every case above, its input given another way: as a file named on the command line, or in
// UTF-16 as PowerShell 5.1 and Notepad's "Unicode" write it, little-endian or big-endian, with
// a byte-order mark. Each gives the same output, refusal and exit status.
enum class Given { named_file, utf16le, utf16be };

std::vector<Case> all_cases() {
  std::vector<Case> all;
  for (auto cases : {meanboard_cases, crestgrid_cases, admitlist_cases, helixmate_cases,
                     helixmate_stream_cases}) {
    const std::vector<Case> these = cases();
    all.insert(all.end(), these.begin(), these.end());
  }
  return all;
}

class GivenAnotherWayTest : public testing::TestWithParam<std::tuple<Case, Given>> {};

TEST_P(GivenAnotherWayTest, GivesTheSame) {
  const Case c = std::get<0>(GetParam()).whole();
  const Given given = std::get<1>(GetParam());
  testing_support::Outcome outcome;
  if (given == Given::named_file) {
    // Standard input a pipe that nobody writes: reading it would wait for ever.
    const testing_support::NamedFile file(c.input);
    testing_support::TempFile out, err;
    int never_written[2];
    ASSERT_EQ(pipe(never_written), 0);
    const pid_t child = testing_support::spawn(c.program, never_written[0], out.fd(), err.fd(),
                                               {.args = {file.path()}});
    outcome.status = testing_support::finish(child).value_or(-1);
    close(never_written[0]);
    close(never_written[1]);
    outcome.out = testing_support::read_all(out.fd());
    outcome.err = testing_support::read_all(err.fd());
  } else {
    const std::optional<std::u32string> points = code_points(c.input);
    if (!points || c.input.rfind("\xff\xfe", 0) == 0 ||
        c.input.rfind(std::string("\0\0", 2), 0) == 0) {
      GTEST_SKIP() << "not UTF-8 text";
    }
    outcome = run_program(c.program, utf16(*points, given == Given::utf16be));
  }
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
}

// Named "<program>_<case>_<way>".
std::string given_name(const testing::TestParamInfo<std::tuple<Case, Given>>& info) {
  const auto& [c, given] = info.param;
  constexpr std::array<const char*, 3> ways = {"named_file", "utf16le", "utf16be"};
  return testing_support::test_name(c.program) + "_" + c.name + "_" +
         ways[static_cast<std::size_t>(given)];
}

INSTANTIATE_TEST_SUITE_P(Programs, GivenAnotherWayTest,
                         testing::Combine(testing::ValuesIn(all_cases()),
                                          testing::Values(Given::named_file, Given::utf16le,
                                                          Given::utf16be)),
                         given_name);

// Standard streams that cannot be read or written are reported like bad input.
struct StreamCase {
  const char* name;
  const char* input;   // a path opened as standard input; null, closed
  const char* output;  // a path opened as standard output
  const char* err;
  friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args{};
};

class StreamErrorTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamErrorTest, IsReportedWithStatusOne) {
  const StreamCase& c = GetParam();
  const int in = c.input != nullptr ? open(c.input, O_RDONLY) : -1;  // null: closed
  const int out = open(c.output, O_WRONLY);
  ASSERT_TRUE((in >= 0 || c.input == nullptr) && out >= 0);
  testing_support::TempFile err;
  const pid_t child = testing_support::spawn("meanboard", in, out, err.fd(), {.args = c.args});
  EXPECT_EQ(testing_support::finish(child), 1);
  EXPECT_EQ(testing_support::read_all(err.fd()), c.err);
  close(in);
  close(out);
}

INSTANTIATE_TEST_SUITE_P(
    Meanboard, StreamErrorTest,
    testing::Values(StreamCase{"input_is_a_directory", "/", "/dev/null",
                               "meanboard: read error: Is a directory\n"},
                    StreamCase{"input_is_closed", nullptr, "/dev/null",
                               "meanboard: read error: Bad file descriptor\n"},
                    StreamCase{"output_device_is_full", EXAMPLE_DIR "/meanboard.txt", "/dev/full",
                               "meanboard: write error: No space left on device\n"},
                    // The answer to --help or --version is output like any result.
                    StreamCase{"help_into_a_full_device",
                               "/dev/null",
                               "/dev/full",
                               "meanboard: write error: No space left on device\n",
                               {"--help"}},
                    StreamCase{"version_into_a_full_device",
                               "/dev/null",
                               "/dev/full",
                               "meanboard: write error: No space left on device\n",
                               {"--version"}}),
    CaseName{});

// The whole of a file.
std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The command line, as the GNU tools take theirs: --help and --version, by any unambiguous
// abbreviation and anywhere among the arguments, answer without reading the input or
// pausing; one operand names the file to read, "-" standard input; "--" ends the options.
// An option no program takes, or a second operand, is refused with the usage status 2,
// reading nothing; a file that cannot be read with status 1.
enum class Gives { help, version, the_example, misuse, failure };

struct CommandLineCase {
  const char* name;
  friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;  // "EXAMPLE" stands for the path of the program's example
  Gives gives;
  std::string why{};                       // after "PROG: " in a misuse or a failure
  bool example_on_standard_input = false;  // otherwise a pipe that nobody writes
};

class CommandLineTest : public testing::TestWithParam<std::tuple<std::string, CommandLineCase>> {};

TEST_P(CommandLineTest, TakesItAsTheGnuToolsDo) {
  const auto& [program, c] = GetParam();
  const std::string example = std::string(EXAMPLE_DIR) + "/" + program;
  testing_support::Launch launch;
  for (const std::string& arg : c.args)
    launch.args.push_back(arg == "EXAMPLE" ? example + ".txt" : arg);
  // Standard input a pipe that nobody writes, unless it is the example: reading it would wait
  // for ever.
  int never_written[2];
  ASSERT_EQ(pipe(never_written), 0);
  const testing_support::NamedFile input(c.example_on_standard_input ? file_text(example + ".txt")
                                                                     : "");
  const int in =
      c.example_on_standard_input ? open(input.path().c_str(), O_RDONLY) : never_written[0];
  testing_support::TempFile out, err;
  const pid_t child = testing_support::spawn(program, in, out.fd(), err.fd(), launch);
  const auto status = testing_support::finish(child);
  if (c.example_on_standard_input) close(in);
  close(never_written[0]);
  close(never_written[1]);
  const std::string written = testing_support::read_all(out.fd());
  const std::string said = testing_support::read_all(err.fd());
  switch (c.gives) {
    case Gives::help: {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(written.rfind("Usage: " + program + " [OPTION]... [FILE]\n", 0), 0u) << written;
      EXPECT_NE(written.find("\nWith no FILE, or when FILE is -, read standard input.\n"),
                std::string::npos)
          << written;
      EXPECT_NE(written.find("\n      --version  output version information and exit\n"),
                std::string::npos)
          << written;
      const std::string last = "\nFull documentation: man " + program + "\n";
      EXPECT_EQ(written.substr(written.size() - std::min(written.size(), last.size())), last);
      // Every line fits a terminal of 80 columns without wrapping.
      std::istringstream lines(written);
      for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
      EXPECT_EQ(said, "");
      break;
    }
    case Gives::version:
      EXPECT_EQ(status, 0);
      EXPECT_EQ(written, program + " (console programs) " + CONSOLE_VERSION + "\nCopyright (C) " +
                             CONSOLE_COPYRIGHT +
                             "\nLicense MIT: <https://opensource.org/license/mit>.\n"
                             "There is NO WARRANTY, to the extent permitted by law.\n");
      EXPECT_EQ(said, "");
      break;
    case Gives::the_example:
      EXPECT_EQ(status, 0);
      EXPECT_EQ(written, file_text(example + ".expected"));
      EXPECT_EQ(said, "");
      break;
    case Gives::misuse:
      EXPECT_EQ(status, 2);
      EXPECT_EQ(written, "");
      EXPECT_EQ(said,
                program + ": " + c.why + "\nTry '" + program + " --help' for more information.\n");
      break;
    case Gives::failure:
      EXPECT_EQ(status, 1);
      EXPECT_EQ(written, "");
      EXPECT_EQ(said, program + ": " + c.why + "\n");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineTest,
    testing::Combine(
        testing::ValuesIn(testing_support::programs()),
        testing::Values(
            CommandLineCase{"help", {"--help"}, Gives::help},
            CommandLineCase{"help_abbreviated", {"--he"}, Gives::help},
            CommandLineCase{"help_among_operands", {"x", "--help", "y"}, Gives::help},
            CommandLineCase{"version", {"--version"}, Gives::version},
            CommandLineCase{"version_abbreviated_after_a_file", {"EXAMPLE", "--v"}, Gives::version},
            CommandLineCase{"a_named_file", {"EXAMPLE"}, Gives::the_example},
            CommandLineCase{"a_dash_reads_standard_input", {"-"}, Gives::the_example, "", true},
            CommandLineCase{
                "the_end_of_options_then_a_file", {"--", "EXAMPLE"}, Gives::the_example},
            CommandLineCase{"the_end_of_options_then_a_file_named_like_an_option",
                            {"--", "--help"},
                            Gives::failure,
                            "--help: No such file or directory"},
            CommandLineCase{"a_missing_file",
                            {"no-such-file"},
                            Gives::failure,
                            "no-such-file: No such file or directory"},
            CommandLineCase{"a_directory", {"/"}, Gives::failure, "/: Is a directory"},
            // Names as the GNU tools quote them: the message stays one line.
            CommandLineCase{"an_empty_name", {""}, Gives::failure, "'': No such file or directory"},
            CommandLineCase{"a_name_with_a_space_and_a_line_end",
                            {"my\nmarks file"},
                            Gives::failure,
                            "'my'$'\\n''marks file': No such file or directory"},
            CommandLineCase{"a_name_with_a_quote",
                            {"it's"},
                            Gives::failure,
                            "\"it's\": No such file or directory"},
            CommandLineCase{"a_name_beyond_ascii",
                            {"é.txt"},
                            Gives::failure,
                            "é.txt: No such file or directory"},
            CommandLineCase{
                "an_extra_operand", {"EXAMPLE", "more"}, Gives::misuse, "extra operand 'more'"},
            CommandLineCase{"an_extra_operand_with_a_line_end",
                            {"EXAMPLE", "a\nb"},
                            Gives::misuse,
                            "extra operand 'a\\nb'"},
            CommandLineCase{"an_unknown_long_option",
                            {"--frobnicate"},
                            Gives::misuse,
                            "unrecognized option '--frobnicate'"},
            CommandLineCase{"an_unknown_long_option_before_two_operands",
                            {"--frobnicate", "a", "b"},
                            Gives::misuse,
                            "unrecognized option '--frobnicate'"},
            CommandLineCase{"an_unknown_long_option_given_an_argument",
                            {"--frobnicate=1"},
                            Gives::misuse,
                            "unrecognized option '--frobnicate=1'"},
            CommandLineCase{
                "an_unknown_short_option", {"-h"}, Gives::misuse, "invalid option -- 'h'"},
            CommandLineCase{"an_option_given_an_argument",
                            {"--vers=1"},
                            Gives::misuse,
                            "option '--version' doesn't allow an argument"},
            CommandLineCase{"help_given_an_argument",
                            {"--help=1"},
                            Gives::misuse,
                            "option '--help' doesn't allow an argument"})),
    [](const testing::TestParamInfo<std::tuple<std::string, CommandLineCase>>& p) {
      return testing_support::test_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
    });

// Each program's bundled example gives the output stored beside it.
class ExampleTest : public testing::TestWithParam<std::string> {};

TEST_P(ExampleTest, GivesItsExpectedOutput) {
  const std::string base = std::string(EXAMPLE_DIR) + "/" + GetParam();
  const auto outcome = run_program(GetParam(), file_text(base + ".txt"));
  EXPECT_EQ(outcome.out, file_text(base + ".expected"));
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

// The result goes out in one write, as a pipe that other writers share gets it whole: a write
// of at most a page is never interleaved with theirs.
TEST_P(ExampleTest, WritesItsResultInOneWrite) {
  const std::string base = std::string(EXAMPLE_DIR) + "/" + GetParam();
  const auto writes = testing_support::run_program_writes(GetParam(), file_text(base + ".txt"));
  if (!writes) GTEST_SKIP() << "no pipes in packet mode";
  EXPECT_EQ(writes->status, 0);
  EXPECT_EQ(writes->pieces, std::vector<std::string>{file_text(base + ".expected")});
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, testing::ValuesIn(testing_support::programs()),
                         [](const testing::TestParamInfo<std::string>& program) {
                           return testing_support::test_name(program.param);
                         });

}  // namespace
}  // namespace testing_support
