#include "quoting.hpp"

#include <cstddef>

namespace console {
namespace {

unsigned byte_at(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// The length of the character of valid UTF-8 that starts `text`, when a terminal shows it as
// itself; 0 when its first byte is to be escaped: a control character, a line or paragraph
// separator, a byte-order mark (invisible, it would hide why a word is refused), or a byte
// that starts no character of valid UTF-8.
std::size_t shown_length(std::string_view text) {
  const unsigned lead = byte_at(text, 0);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
  std::size_t size = 0;
  char32_t point = 0;
  char32_t least = 0;  // below it, the same character has a shorter form, which is no UTF-8
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2, point = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3, point = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < size) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte_at(text, i) & 0xc0) != 0x80) return 0;
    point = point << 6 | (byte_at(text, i) & 0x3f);
  }
  const bool valid = point >= least && point <= 0x10ffff && (point < 0xd800 || point > 0xdfff);
  const bool shown = point > 0x9f && point != 0x2028 && point != 0x2029 && point != 0xfeff;
  return valid && shown ? size : 0;
}

// How many bytes at the end of `text` begin a character that the rest of a cut word holds.
std::size_t split_character(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const unsigned byte = byte_at(text, text.size() - back);
    if ((byte & 0xc0) == 0x80) continue;
    const std::size_t size = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 1;
    return size > back ? back : 0;
  }
  return 0;
}

// C's escape of a control character, or 0 for one that has none.
char c_escape(unsigned byte) {
  switch (byte) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\v':
      return 'v';
    default:
      return 0;
  }
}

// A byte as C escapes it: by its letter, else as three octal digits.
void append_escaped(std::string& out, unsigned byte) {
  out += '\\';
  if (const char letter = c_escape(byte); letter != 0) {
    out += letter;
    return;
  }
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

bool is_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// How a name reads to a shell, one character at a time.
struct NameReading {
  bool quoted = false;   // a shell would not take it as it is
  bool single = false;   // it holds a single quote
  bool plain = true;     // nothing a shell treats inside double quotes
  bool escaped = false;  // a byte that cannot be shown
};

NameReading read_name(std::string_view name) {
  NameReading reading;
  reading.quoted = name.empty();
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t size = shown_length(name.substr(at));
    if (size != 1) {
      reading.escaped = reading.escaped || size == 0;
      at += size == 0 ? 1 : size;
      continue;
    }
    const char c = name[at];
    if (c == '\'') {
      reading.quoted = reading.single = true;
    } else if (c == ' ' || c == ':') {
      reading.quoted = true;
    } else if (c == '#' || c == '~') {
      reading.quoted = reading.quoted || at == 0;  // a comment or a home folder only first
    } else if (c == '{' || c == '}') {
      reading.quoted = reading.quoted || name.size() == 1;  // special only alone
    } else if (!is_alphanumeric(c) &&
               std::string_view("%+,-./@]_").find(c) == std::string_view::npos) {
      reading.quoted = true;  // ! " $ & ( ) * ; < = > ? [ \ ^ ` |
      reading.plain = false;
    }
    ++at;
  }
  return reading;
}

}  // namespace

std::string quoted_name(std::string_view name) {
  const NameReading reading = read_name(name);
  if (!reading.quoted && !reading.escaped) return std::string(name);
  if (reading.single && reading.plain && !reading.escaped) {
    return '"' + std::string(name) + '"';
  }
  // In single quotes, a single quote as '\'' and a byte that cannot be shown in $'...'.
  std::string out = "'";
  bool in_escapes = false;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t size = shown_length(name.substr(at));
    if (size == 0) {
      if (!in_escapes) out += "'$'";
      in_escapes = true;
      append_escaped(out, byte_at(name, at++));
      continue;
    }
    if (in_escapes) out += "''";
    in_escapes = false;
    if (name[at] == '\'') {
      out += "'\\''";
    } else {
      out.append(name.substr(at, size));
    }
    at += size;
  }
  return out + '\'';
}

std::string quoted_argument(std::string_view argument) {
  std::string out = "'";
  for (std::size_t at = 0; at < argument.size();) {
    const std::size_t size = shown_length(argument.substr(at));
    if (size == 0) {
      append_escaped(out, byte_at(argument, at++));
      continue;
    }
    if (argument[at] == '\'' || argument[at] == '\\') out += '\\';
    out.append(argument.substr(at, size));
    at += size;
  }
  return out + '\'';
}

std::string quoted_word(std::string_view word, bool more) {
  constexpr std::string_view hex = "0123456789abcdef";
  if (more) word.remove_suffix(split_character(word));
  std::string out = "\"";
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t size = shown_length(word.substr(at));
    if (size == 0) {
      const unsigned byte = byte_at(word, at++);
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xf];
      continue;
    }
    if (word[at] == '"' || word[at] == '\\') out += '\\';
    out.append(word.substr(at, size));
    at += size;
  }
  return out + (more ? "...\"" : "\"");
}

}  // namespace console
