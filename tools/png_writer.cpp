// orvmark's own PNG encoder, where libpng is not found: the signature, an
// IHDR chunk (8-bit RGB, no interlacing), one IDAT chunk and IEND. The image
// data are the rows, each after its filter byte 0 (none), in a zlib stream
// of stored deflate blocks (at most 65,535 bytes each, with no compression)
// and its Adler-32; every chunk ends with the CRC-32 of its type and data.
#include "tools/png_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace orv {
namespace {

// CRC-32 as PNG and zlib define it: the reflected polynomial 0xEDB88320,
// starting from all ones and inverted at the end; the table holds each
// byte's remainder.
constexpr std::array<uint32_t, 256> CrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = CrcTable[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Adler-32 (zlib): the sum of the bytes plus one, and the sum of those sums,
// each modulo 65,521, the second in the high half.
uint32_t Adler32(const std::string& bytes) {
  constexpr uint32_t Modulus = 65521;
  uint32_t a = 1;
  uint32_t b = 0;
  for (const char byte : bytes) {
    a = (a + static_cast<uint8_t>(byte)) % Modulus;
    b = (b + a) % Modulus;
  }
  return b << 16 | a;
}

// PNG's and zlib's numbers are big-endian, deflate's block lengths little.
void BigEndian32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(static_cast<uint8_t>(value >> shift));
}

void LittleEndian16(std::string& out, uint32_t value) {
  out += static_cast<char>(static_cast<uint8_t>(value));
  out += static_cast<char>(static_cast<uint8_t>(value >> 8));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  BigEndian32(out, static_cast<uint32_t>(data.size()));
  const std::string typeAndData = std::string(type, 4) + data;
  out += typeAndData;
  BigEndian32(out, Crc32(typeAndData));
}

// The zlib stream of the data: its header (deflate, a 32 KiB window, no
// dictionary; 0x7801 is a multiple of 31, as the header's check asks), the
// stored blocks, the last marked final, and the data's Adler-32.
std::string StoredZlib(const std::string& data) {
  constexpr size_t LargestBlock = 65535;
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    const size_t length = std::min(LargestBlock, data.size() - at);
    const bool final = at + length == data.size();
    // The block's three header bits (final, then type 00: stored), padded to
    // a whole byte; its length and that length's complement.
    out += static_cast<char>(final ? 1 : 0);
    LittleEndian16(out, static_cast<uint32_t>(length));
    LittleEndian16(out, static_cast<uint32_t>(~length & 0xFFFF));
    out.append(data, at, length);
    at += length;
  } while (at < data.size());
  BigEndian32(out, Adler32(data));
  return out;
}

}  // namespace

std::string PngFile(const uint8_t* rgb, int width, int height) {
  // Larger sides are refused: far beyond any frame here, and the sizes
  // below stay well within their types.
  constexpr int LargestSide = 1 << 16;
  if (width < 1 || height < 1 || width > LargestSide || height > LargestSide) return "";
  const size_t rowBytes = static_cast<size_t>(width) * 3;

  std::string header;
  BigEndian32(header, static_cast<uint32_t>(width));
  BigEndian32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits a sample, RGB; deflate, filter 0, not interlaced

  std::string rows;
  rows.reserve(static_cast<size_t>(height) * (1 + rowBytes));
  for (int y = 0; y < height; ++y) {
    rows += '\0';
    rows.append(reinterpret_cast<const char*>(rgb) + y * rowBytes, rowBytes);
  }

  std::string file = "\x89PNG\r\n\x1a\n";
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", StoredZlib(rows));
  Chunk(file, "IEND", "");
  return file;
}

}  // namespace orv
