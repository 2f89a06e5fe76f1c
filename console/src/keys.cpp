#include "keys.hpp"

#include <cstddef>

namespace console {
namespace {

// How long the later bytes of one key may take: a terminal sends them together. A paste may
// come in pieces, as over a slow connection.
constexpr int key_follow_ms = 50;
constexpr int paste_follow_ms = 1000;

constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";

constexpr int escape = 0x1b;

// Reads a paste up to its end mark.
void read_paste(KeyInput& input) {
  std::size_t matched = 0;  // of the end mark
  while (matched < paste_end.size()) {
    const int byte = input.next(paste_follow_ms);
    if (byte < 0) return;
    if (byte == static_cast<unsigned char>(paste_end[matched])) {
      ++matched;
    } else {
      matched = byte == escape ? 1 : 0;
    }
  }
}

// The rest of a control sequence after ESC [ or ESC O: parameter bytes, then a final byte.
void read_sequence(KeyInput& input, int introducer) {
  int next = input.next(key_follow_ms);
  if (introducer == '[' && next == '[') {  // the Linux console's F1 to F5
    (void)input.next(key_follow_ms);
    return;
  }
  // Whether the parameters so far are those of a paste's start mark, ESC [ 2 0 0 ~.
  constexpr std::string_view paste_parameters = paste_start.substr(2, 3);
  bool paste = introducer == '[';
  std::size_t parameters = 0;
  for (; next >= 0x20 && next <= 0x3f; next = input.next(key_follow_ms)) {
    paste = paste && parameters < paste_parameters.size() && next == paste_parameters[parameters];
    ++parameters;
  }
  if (paste && parameters == paste_parameters.size() && next == '~') read_paste(input);
}

}  // namespace

void read_key(KeyInput& input) {
  const int first = input.next(-1);
  if (first == escape) {
    const int second = input.next(key_follow_ms);
    if (second == '[' || second == 'O') read_sequence(input, second);
  } else if (first >= 0xc0) {
    const int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
    for (int i = 0; i < more && input.next(key_follow_ms) >= 0; ++i) {
    }
  }
}

}  // namespace console
