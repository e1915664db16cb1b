/*
 * Moves pictures between binary netpbm files and the object engine's float images and byte masks.
 * read_pnm fills a Pnm with interleaved samples, which to_image scales to 0..1 or to_mask cuts to
 * one byte per pixel; write_pgm puts a mask straight on disk. Both converters rely on the sizes in
 * the Pnm matching its data, which holds after a read that returned true.
 */
#pragma once
// Reading and writing the binary netpbm files the accuracy cases use
// (P5 grey, P6 RGB, 8 bit).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/object/object_select.h"

namespace object_pnm {

struct Pnm {
  int32_t width = 0, height = 0, channels = 0;
  std::vector<uint8_t> data;
};

inline bool read_pnm(const std::string& path, Pnm& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char magic[3] = {};
  int maxval = 0;
  bool ok = std::fscanf(f, "%2s", magic) == 1;
  auto number = [&](int& v) {
    int c;
    while ((c = std::fgetc(f)) != EOF) {
      if (c == '#') {
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
      } else if (c > ' ') {
        std::ungetc(c, f);
        break;
      }
    }
    return std::fscanf(f, "%d", &v) == 1;
  };
  ok = ok && number(out.width) && number(out.height) && number(maxval);
  // Exactly one whitespace byte ends the header. Skipping more could swallow pixels whose values
  // look like blanks.
  std::fgetc(f);
  const std::string m = magic;
  out.channels = m == "P5" ? 1 : m == "P6" ? 3 : 0;
  ok = ok && out.channels && maxval == 255 && out.width > 0 && out.height > 0;
  if (ok) {
    out.data.resize(static_cast<size_t>(out.width) * out.height * out.channels);
    ok = std::fread(out.data.data(), 1, out.data.size(), f) == out.data.size();
  }
  std::fclose(f);
  return ok;
}

inline bool write_pgm(const std::string& path, const vilo::object::ByteMask& m) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P5\n%d %d\n255\n", m.width, m.height);
  const bool ok = std::fwrite(m.values.data(), 1, m.values.size(), f) == m.values.size();
  // fclose stands first so that it runs even after a short write, and a failed final flush also
  // returns false.
  return std::fclose(f) == 0 && ok;
}

inline vilo::object::ObjectImage to_image(const Pnm& p) {
  vilo::object::ObjectImage im{p.width, p.height, p.channels, false, {}};
  im.pixels.resize(p.data.size());
  for (size_t i = 0; i < p.data.size(); ++i) im.pixels[i] = p.data[i] / 255.f;
  return im;
}

inline vilo::object::ByteMask to_mask(const Pnm& p) {
  vilo::object::ByteMask m{p.width, p.height, {}};
  m.values.resize(static_cast<size_t>(p.width) * p.height);
  // Only the first channel counts: with three channels, pixel 2 takes data[6], its red sample.
  for (size_t i = 0; i < m.values.size(); ++i) m.values[i] = p.data[i * p.channels];
  return m;
}

}  // namespace object_pnm
