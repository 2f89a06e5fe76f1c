// helixmate-stream answers each line through a pipe before it waits for the next one, on every
// path of its kernel this processor takes.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "kernel_paths.hpp"
#include "process.hpp"

namespace {

using namespace std::chrono_literals;

// Reads from `fd` until `size` bytes have arrived or the pipe closes.
std::string read_until(int fd, std::size_t size) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + testing_support::patience;
  while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 20) != 1) continue;
    char chunk[256];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

class StreamPipeTest : public testing::TestWithParam<std::string> {};

TEST_P(StreamPipeTest, AnswersEachLineThroughAPipeBeforeTheNext) {
  int to_program[2], from_program[2];
  ASSERT_EQ(pipe(to_program), 0);
  ASSERT_EQ(pipe(from_program), 0);
  const int err = open("/dev/null", O_WRONLY);
  const pid_t child = testing_support::spawn("helixmate-stream", to_program[0], from_program[1],
                                             err, testing_support::on_path(GetParam()));
  close(to_program[0]);
  close(from_program[1]);
  close(err);

  const std::pair<std::string, std::string> exchanges[] = {
      {"3 GA\n", "CT\n"}, {"ACGT\n", "TGCA\n"}, {"xGx\n", "C\n"}, {"TTAC\n", "AATG\n"}};
  for (const auto& [line, answer] : exchanges) {
    ASSERT_EQ(write(to_program[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_EQ(read_until(from_program[0], answer.size()), answer) << "after " << line;
  }
  close(to_program[1]);
  EXPECT_EQ(read_until(from_program[0], 1), "") << "more than the answers";
  close(from_program[0]);
  EXPECT_EQ(testing_support::finish(child), 0);
}

INSTANTIATE_TEST_SUITE_P(HelixmateStream, StreamPipeTest,
                         testing::ValuesIn(testing_support::kernel_paths()),
                         [](const testing::TestParamInfo<std::string>& path) {
                           return path.param;
                         });

// Lines read together are answered together, in one write: nearly a whole input buffer of
// them, read at once from a file. In a pipe in packet mode, each write is read back in pieces
// of a page, all but its last whole, so that where one write ends and another starts shows.
TEST(HelixmateStream, AnswersLinesReadTogetherInOneWrite) {
  std::string input = "2000\n";
  std::string answers;
  for (int i = 0; i < 2000; ++i) {
    input += std::string(64, 'A') + "\n";
    answers += std::string(64, 'T') + "\n";
  }
  const auto writes = testing_support::run_program_writes("helixmate-stream", input);
  if (!writes) GTEST_SKIP() << "no pipes in packet mode";
  EXPECT_EQ(writes->status, 0);
  const std::vector<std::string>& pieces = writes->pieces;
  std::string got;
  for (const std::string& piece : pieces)
    got += piece;
  EXPECT_EQ(got, answers);
  EXPECT_TRUE(
      std::all_of(pieces.begin(), pieces.end() - 1,
                  [&](const std::string& piece) { return piece.size() == pieces.front().size(); }))
      << pieces.size() << " pieces";
}

}  // namespace
