#include "console/frame.hpp"

#include <getopt.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "pause.hpp"
#include "quoting.hpp"
#include "standard_streams.hpp"
#include "system.hpp"

namespace console {
namespace {

// Large enough that a stream of any length takes few system calls; static, so the stack of
// the original platform's small console programs is never at stake. The output holds as
// much as the input and the most one reservation asks beyond: a program that answers each
// line as it is read can answer a whole buffer of input, whose answers are no longer than its
// lines, with one write.
char input_buffer[1 << 17];
char output_buffer[sizeof input_buffer + Output::max_reserve];

// What --help shows: the program's own lines between the usage and what every program shares.
std::string help_text(const Program& program) {
  std::string text = "Usage: ";
  text.append(program.name).append(" [OPTION]... [FILE]\n").append(program.help);
  text.append(
      "\nWith no FILE, or when FILE is -, read standard input.\n"
      "\nInput that breaks the layout is refused: one line on standard error,\n"
      "  ");
  text.append(program.name)
      .append(
          ": line N: expected ..., found ...\n"
          "and nothing more is written. The exit status is 0 after a result, 1 after a\n"
          "refusal or when the input cannot be read or the output written, 2 after a\n"
          "command line it does not take. When standard input is a terminal, the program\n"
          "waits for a key before it ends.\n"
          "\n"
          "      --help     display this help and exit\n"
          "      --version  output version information and exit\n"
          "\n"
          "Full documentation: ");
  text.append(system::documentation(program.name)).append("\n");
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

// What the command line asks for, read as the GNU tools read theirs: options anywhere, long
// ones by any unambiguous abbreviation, "--" ending them; then at most one operand, the file.
struct CommandLine {
  std::string_view asked;  // "--help" or "--version", the first given, if any
  const char* file = nullptr;
  std::string misuse;  // why the command line is not taken, if it is not
};

CommandLine read_command_line(int argc, const char* const* argv) {
  constexpr std::array<option, 3> options = {{{"help", no_argument, nullptr, 'h'},
                                              {"version", no_argument, nullptr, 'v'},
                                              {nullptr, 0, nullptr, 0}}};
  // getopt_long reorders the arguments it is given: a copy of their list.
  std::vector<char*> args;
  args.reserve(static_cast<std::size_t>(argc) + 1);
  for (int i = 0; i < argc; ++i)
    args.push_back(const_cast<char*>(argv[i]));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  args.push_back(nullptr);
  CommandLine line;
  opterr = 0;  // its messages name the program as it was started; ours name the program
  for (int got = 0; line.asked.empty() && line.misuse.empty() &&
                    (got = getopt_long(argc, args.data(), "", options.data(), nullptr)) != -1;) {
    if (got == 'h') {
      line.asked = "--help";
    } else if (got == 'v') {
      line.asked = "--version";
    } else {
      const std::string_view arg = args[static_cast<std::size_t>(optind - 1)];
      if (arg.substr(0, 2) != "--") {
        line.misuse =
            "invalid option -- " + quoted_argument(std::string(1, static_cast<char>(optopt)));
      } else if (const std::size_t equals = arg.find('=');
                 equals != std::string_view::npos && optopt != 0) {
        line.misuse = std::string("option '--") + (optopt == 'h' ? "help" : "version") +
                      "' doesn't allow an argument";
      } else {
        line.misuse = "unrecognized option " + quoted_argument(arg);
      }
    }
  }
  if (!line.asked.empty() || !line.misuse.empty()) return line;
  if (optind < argc) line.file = args[static_cast<std::size_t>(optind)];
  if (optind + 1 < argc) {
    line.misuse = "extra operand " + quoted_argument(args[static_cast<std::size_t>(optind) + 1]);
  }
  return line;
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
  const std::string_view name = program.name;
  const CommandLine line = read_command_line(argc, argv);
  if (!line.asked.empty()) return answer(program, line.asked);
  if (!line.misuse.empty()) {
    std::string text(name);
    text.append(": ")
        .append(line.misuse)
        .append("\nTry '")
        .append(name)
        .append(" --help' for more information.\n");
    write_error(text);
    return usage_status;
  }
  const bool named = line.file != nullptr && std::string_view(line.file) != "-";
  InputFile source = named ? InputFile(line.file) : InputFile();
  StandardOutput sink;
  Output out(sink, output_buffer);
  Input in(source, input_buffer, &out);
  const std::optional<Failure> failure = source.open_error() != 0
                                             ? Failure(0, source.read_failure(source.open_error()))
                                             : failure_of(program.job, in, out);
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
  // A terminal that could not be read is none to wait on; a named file that could not be read
  // leaves it as it was. Output into a pipe may be read by a program on the same terminal, a
  // pager say, whose keys the pause would take and whose modes it would leave behind.
  if ((named || !source.failed()) && !sink.to_pipe()) {
    closing_pause(sink.left_inside_line_on_input_terminal());
  }
  return failure ? failure->status() : 0;
}

}  // namespace console
