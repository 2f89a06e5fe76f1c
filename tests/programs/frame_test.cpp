// The frame every program runs in, at its edges: whatever escapes a job, an output that is
// closed or whose pipe closes early.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "case_name.hpp"
#include "process.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::CaseName;
using testing_support::finish;
using testing_support::read_all;
using testing_support::spawn;
using testing_support::TempFile;

// The probe's job, as FRAME_PROBE asks, on `input`; standard output closed when `closed`,
// its closing failing as `close_fails` says (FRAME_PROBE_CLOSE).
testing_support::Outcome probe(const char* asked, const std::string& input, bool closed = false,
                               const char* close_fails = nullptr) {
  if (asked != nullptr) setenv("FRAME_PROBE", asked, 1);
  if (close_fails != nullptr) setenv("FRAME_PROBE_CLOSE", close_fails, 1);
  TempFile in, out, err;
  EXPECT_EQ(write(in.fd(), input.data(), input.size()), static_cast<ssize_t>(input.size()));
  lseek(in.fd(), 0, SEEK_SET);
  const pid_t child = spawn(FRAME_PROBE, in.fd(), closed ? -1 : out.fd(), err.fd());
  unsetenv("FRAME_PROBE");
  unsetenv("FRAME_PROBE_CLOSE");
  const auto status = finish(child);
  return {read_all(out.fd()), read_all(err.fd()), status.value_or(-1)};
}

struct EndCase {
  const char* name;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
  const char* asked;  // FRAME_PROBE
  bool closed;        // standard output closed
  std::string err;
  int status;
  const char* close_fails = nullptr;  // how closing standard output fails, after it closed
};

class FrameEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(FrameEndTest, ReportsInOneLineWithTheRightStatus) {
  const EndCase& c = GetParam();
  const auto outcome = probe(c.asked, "a line\n", c.closed, c.close_fails);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, FrameEndTest,
    testing::Values(
        EndCase{"a_result", nullptr, false, "", 0},
        EndCase{"out_of_memory", "out of memory", false, "frame-probe: out of memory\n", 1},
        EndCase{"an_exception", "logic error", false, "frame-probe: a logic error\n", 1},
        EndCase{"something_not_an_exception", "not an error", false,
                "frame-probe: unexpected error\n", 1},
        EndCase{"a_closed_output_written_to", nullptr, true,
                "frame-probe: write error: Bad file descriptor\n", 1},
        EndCase{"a_closed_output_nothing_is_written_to", "nothing", true, "", 0},
        // A file system may report a failed write only when the file is closed.
        EndCase{"closing_the_output_fails", nullptr, false,
                "frame-probe: write error: Input/output error\n", 1, "EIO"},
        EndCase{"closing_the_output_is_interrupted", nullptr, false, "", 0, "EINTR"}),
    CaseName{});

// As in `program < file | head -c 0`: the pipe is closed before the program writes.
class ClosedPipeTest : public testing::TestWithParam<std::string> {};

TEST_P(ClosedPipeTest, EndsByTheSignalWithoutAMessage) {
  const std::string example = std::string(EXAMPLE_DIR) + "/" + GetParam() + ".txt";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  TempFile err;
  const int file = open(example.c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  const pid_t child = spawn(GetParam(), file, ends[1], err.fd());
  close(ends[1]);
  close(file);
  EXPECT_EQ(finish(child), 128 + SIGPIPE);
  EXPECT_EQ(read_all(err.fd()), "");
}

INSTANTIATE_TEST_SUITE_P(Frame, ClosedPipeTest, testing::ValuesIn(testing_support::programs()),
                         [](const testing::TestParamInfo<std::string>& program) {
                           return testing_support::test_name(program.param);
                         });

}  // namespace
