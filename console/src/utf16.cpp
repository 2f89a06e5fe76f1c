/*
 * Turns UTF-16 bytes from another source into UTF-8 on demand: read_some decodes what is pending
 * and reads more of the raw source only when nothing could be decoded. Bytes wait in pending_
 * between begin_ and end_, and decode moves begin_ past whole characters. The first bad unit sets
 * problem_, after which nothing more is decoded.
 */
#include "utf16.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace console {
namespace {

std::string lone_surrogate(unsigned unit) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string text = "a lone surrogate (0x";
  for (int shift = 12; shift >= 0; shift -= 4)
    text += hex[(unit >> shift) & 0xf];
  return text + ")";
}

char* put_utf8(unsigned point, char* out) {
  const auto byte = [](unsigned value) { return static_cast<char>(value); };
  if (point < 0x80) {
    *out++ = byte(point);
  } else if (point < 0x800) {
    *out++ = byte(0xc0 | point >> 6);
    *out++ = byte(0x80 | (point & 0x3f));
  } else if (point < 0x10000) {
    *out++ = byte(0xe0 | point >> 12);
    *out++ = byte(0x80 | ((point >> 6) & 0x3f));
    *out++ = byte(0x80 | (point & 0x3f));
  } else {
    *out++ = byte(0xf0 | point >> 18);
    *out++ = byte(0x80 | ((point >> 12) & 0x3f));
    *out++ = byte(0x80 | ((point >> 6) & 0x3f));
    *out++ = byte(0x80 | (point & 0x3f));
  }
  return out;
}

}  // namespace

Utf16Source::Utf16Source(Source& raw, bool big_endian, std::string_view read)
    : raw_(raw),
      big_endian_(big_endian),
      pending_(std::max(read.size(), std::size_t{4096})),
      end_(read.size()) {
  std::memcpy(pending_.data(), read.data(), read.size());
}

Source::Result Utf16Source::read_some(char* data, std::size_t size) {
  assert(size >= 4);  // room for a character's UTF-8
  for (;;) {
    char* const end = decode(data, data + size);
    // Anything decoded, or a problem found, is handed back at once, so more is read only when
    // decode made no progress.
    if (end != data || !problem_.empty()) return {static_cast<std::size_t>(end - data), 0};
    if (raw_done_) {
      // Leftovers once the raw source has ended: one byte is odd; two or three begin with a high
      // surrogate whose other half never came.
      if (begin_ == end_) return {0, 0};
      // A code unit cut short, or a high surrogate with nothing after it.
      problem_ =
          end_ - begin_ == 1 ? std::string("an odd byte at its end") : lone_surrogate(unit(begin_));
      return {0, 0};
    }
    // Decode had at least four bytes of room, so it stopped with under four bytes pending, and
    // compacting leaves room in a buffer of at least 4096 bytes.
    std::memmove(pending_.data(), pending_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const Result got = raw_.read_some(pending_.data() + end_, pending_.size() - end_);
    if (got.error != 0) return got;
    raw_done_ = got.size == 0;
    end_ += got.size;
  }
}

std::size_t Utf16Source::raw_size(std::string_view decoded) const {
  std::size_t size = end_ - begin_;
  for (const char c : decoded) {
    const auto byte = static_cast<unsigned char>(c);
    // Each UTF-8 lead byte is one character: one of 0xf0 or above came from a surrogate pair, four
    // raw bytes, while "é" (c3 a9) counts two.
    if ((byte & 0xc0) != 0x80) size += byte >= 0xf0 ? 4 : 2;
  }
  return size;
}

unsigned Utf16Source::unit(std::size_t at) const {
  const unsigned first = static_cast<unsigned char>(pending_[at]);
  const unsigned second = static_cast<unsigned char>(pending_[at + 1]);
  return big_endian_ ? first << 8 | second : second << 8 | first;
}

char* Utf16Source::decode(char* out, const char* limit) {
  while (limit - out >= 4 && end_ - begin_ >= 2 && problem_.empty()) {
    unsigned point = unit(begin_);
    std::size_t size = 2;
    if (point >= 0xdc00 && point < 0xe000) {
      problem_ = lone_surrogate(point);
      break;
    }
    if (point >= 0xd800 && point < 0xdc00) {
      if (end_ - begin_ < 4) break;  // its other half is still to come
      const unsigned low = unit(begin_ + 2);
      if (low < 0xdc00 || low >= 0xe000) {
        problem_ = lone_surrogate(point);
        break;
      }
      // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
      size = 4;
    }
    begin_ += size;
    out = put_utf8(point, out);
  }
  return out;
}

}  // namespace console
