#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace console {

// Why a run cannot go on: input that breaks the layout, a stream that cannot be read or
// written, or a run asked for in a way the program cannot make. The frame reports it as one
// line on standard error, and ends with its exit status.
class Failure {
 public:
  // `line` is the input line it concerns, counted from 1, or 0 when it concerns no line.
  Failure(std::int64_t line, std::string message, int status = 1)
      : line_(line), message_(std::move(message)), status_(status) {}

  std::int64_t line() const { return line_; }
  const std::string& message() const { return message_; }
  int status() const { return status_; }

 private:
  std::int64_t line_;
  std::string message_;
  int status_;
};

// The exit status of a run asked for in a way the program cannot make, as for a command line
// it does not take.
constexpr int usage_status = 2;

// Refuses a run asked for in a way the program cannot make: "<message>", exit status 2.
[[noreturn]] void refuse_usage(std::string message);

// Refuses input on `line`: "expected <expected>, found <found>".
[[noreturn]] void refuse(std::int64_t line, std::string_view expected, std::string_view found);

// Refuses a count beyond what a program holds: "expected at most <most> <things>, found
// <count>".
[[noreturn]] void refuse_count(std::int64_t line, std::size_t most, std::string_view things,
                               std::int64_t count);

}  // namespace console
