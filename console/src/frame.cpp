#include "console/frame.hpp"

#include <array>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "pause.hpp"
#include "standard_streams.hpp"

namespace console {
namespace {

// Large enough that a stream of any length takes few system calls; static, so the stack of
// the original platform's small console programs is never at stake. The output holds as
// much as the input and the most one reservation asks beyond: a program that answers each
// line as it is read can answer a whole buffer of input, whose answers are no longer than its
// lines, with one write.
char input_buffer[1 << 17];
char output_buffer[sizeof input_buffer + Output::max_reserve];

// Where the whole of a program's documentation is: its manual page, or on Windows, where
// there is no `man`, its manual as a text file beside the program.
#ifdef _WIN32
constexpr std::string_view documentation = ".txt, beside the program";
#else
constexpr std::string_view documentation;
#endif

// What --help shows: the program's own lines between the usage and what every program shares.
std::string help_text(const Program& program) {
  std::string text = "Usage: ";
  text.append(program.name).append(" [OPTION] < FILE\n").append(program.help);
  text.append(
      "\nInput that breaks the layout is refused: one line on standard error,\n"
      "  ");
  text.append(program.name)
      .append(
          ": line N: expected ..., found ...\n"
          "and nothing more is written. The exit status is 0 after a result, 1 after a\n"
          "refusal or when the input cannot be read or the output written. When standard\n"
          "input is a terminal, the program waits for a key before it ends.\n"
          "\n"
          "      --help     display this help and exit\n"
          "      --version  output version information and exit\n"
          "\n"
          "Full documentation: ");
#ifndef _WIN32
  text.append("man ");
#endif
  text.append(program.name).append(documentation).append("\n");
  return text;
}

// What --version shows, as the GNU tools show it: name and version, copyright, licence and
// warranty.
std::string version_text(const Program& program) {
  std::string text(program.name);
  text.append(" (console programs) " CONSOLE_VERSION "\n")
      .append("Copyright (C) " CONSOLE_COPYRIGHT "\n")
      .append("License MIT: <https://opensource.org/license/mit>.\n")
      .append("There is NO WARRANTY, to the extent permitted by law.\n");
  return text;
}

// What the command line asks for, when it asks for something: --help or --version.
std::string_view option(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "--version") return arg;
  }
  return {};
}

void report(std::string_view name, const Failure& failure) {
  std::string line(name);
  line += ": ";
  if (failure.line() > 0) line += "line " + std::to_string(failure.line()) + ": ";
  line += failure.message();
  line += '\n';
  write_error(line);
}

// Writes the answer to --help or --version; 0, or 1 when it cannot be written.
int answer(const Program& program, std::string_view asked) {
  const std::string text = asked == "--help" ? help_text(program) : version_text(program);
  StandardOutput sink;
  std::array<char, Output::min_buffer_size> buffer;
  Output out(sink, buffer);
  try {
    out.put(text);
    out.close();
  } catch (const Failure& failure) {
    report(program.name, failure);
    return 1;
  }
  return 0;
}

// Runs the job, then ends the output; why it could not finish, if it could not. Whatever
// escapes the job is one line of report like any failure, never an abort.
std::optional<Failure> failure_of(Job job, Input& in, Output& out) {
  try {
    job(in, out);
    out.close();
    return std::nullopt;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(0, "out of memory");
  } catch (const std::exception& error) {
    return Failure(0, error.what());
  } catch (...) {
    return Failure(0, "unexpected error");
  }
}

}  // namespace

int run(const Program& program, int argc, const char* const* argv) {
  if (const std::string_view asked = option(argc, argv); !asked.empty()) {
    return answer(program, asked);
  }
  const std::string_view name = program.name;
  if (argc > 1) {
    std::string ignored(name);
    ignored.append(": arguments are ignored; the input is read from standard input (")
        .append(name)
        .append(" < FILE)\n");
    write_error(ignored);
  }
  StandardInput source;
  StandardOutput sink;
  Output out(sink, output_buffer);
  Input in(source, input_buffer, &out);
  const std::optional<Failure> failure = failure_of(program.job, in, out);
  if (failure) {
    // What a program that writes as it reads wrote for earlier input stays written, before
    // the refusal; if it cannot be written, that is reported after the refusal.
    std::optional<Failure> lost;
    try {
      out.close();
    } catch (const Failure& write_failure) {
      lost = write_failure;
    }
    report(name, *failure);
    if (lost) report(name, *lost);
  }
  source.give_back(in.unread());
  // Input that could not be read is no terminal to wait on.
  if (!source.failed()) closing_pause(sink.left_inside_line_on_input_terminal());
  return failure ? failure->status() : 0;
}

}  // namespace console
