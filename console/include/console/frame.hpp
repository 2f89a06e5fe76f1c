#pragma once

#include <string_view>

#include "console/failure.hpp"
#include "console/input.hpp"
#include "console/output.hpp"

namespace console {

// The whole job of one program: read its layout from `in`, compute, write to `out`.
using Job = void (*)(Input& in, Output& out);

// What the frame needs of a program.
struct Program {
  std::string_view name;
  // What --help says after the usage line: what the program does, its input and output.
  std::string_view help;
  Job job;
};

// Runs the program with its command line, read as the GNU tools read theirs: "--help" or
// "--version" (the first given, by any unambiguous abbreviation, before any "--") writes that
// to standard output and returns 0, reading nothing and not pausing. An option it does not
// take, or a second operand, is refused with two lines on standard error, and the exit
// status 2, again without reading or pausing.
//
// Otherwise it runs the job on the file the one operand names ("-": standard input), or on
// standard input, and on standard output. On a Failure it writes one line, "<name>: line
// <n>: <message>", to standard error; a file that cannot be opened is such a failure,
// "<name>: <file>: <reason>". Then it pauses and returns the exit status: 0 when the job
// ended normally, otherwise the failure's (1, or 2 for a run asked for in a way the program
// cannot make).
int run(const Program& program, int argc, const char* const* argv);

}  // namespace console
