/*
 * Builds and throws the Failure behind each refusal: usage refusals carry status 2 and no line,
 * while count refusals reuse refuse's "expected …, found …" wording.
 */
#include "console/failure.hpp"

#include <utility>

namespace console {

void refuse_usage(std::string message) {
  throw Failure(0, std::move(message), usage_status);
}

void refuse(std::int64_t line, std::string_view expected, std::string_view found) {
  std::string message = "expected ";
  message.append(expected).append(", found ").append(found);
  throw Failure(line, std::move(message));
}

void refuse_count(std::int64_t line, std::size_t most, std::string_view things,
                  std::int64_t count) {
  // With most 200, things "lines" and count 250, the message reads "expected at most 200 lines,
  // found 250".
  std::string expected = "at most " + std::to_string(most) + " ";
  expected.append(things);
  refuse(line, expected, std::to_string(count));
}

}  // namespace console
