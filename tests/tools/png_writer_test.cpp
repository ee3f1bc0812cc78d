// orvmark's own PNG encoder, read back by zlib and libpng: the chunks parsed
// by hand, each CRC-32 and the Adler-32 checked by zlib's, the data inflated
// by zlib to the filtered rows, and the pixels as libpng decodes them.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/png_writer.h"

namespace orv {
namespace {

// A pattern that tells every byte's place: no two neighbours alike.
std::vector<uint8_t> Pattern(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(x ^ (y * 3));
      p[2] = static_cast<uint8_t>(x * y + 11);
    }
  }
  return rgb;
}

uint32_t BigEndianAt(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct PngChunk {
  std::string type;
  std::string data;
  bool crcRight;
};

// The chunks after the signature, each CRC checked by zlib's crc32.
std::vector<PngChunk> Chunks(const std::string& file) {
  std::vector<PngChunk> chunks;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndianAt(file, at);
    if (at + 12 + length > file.size()) break;
    const std::string typeAndData = file.substr(at + 4, 4 + length);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), typeAndData.size());
    chunks.push_back({typeAndData.substr(0, 4), typeAndData.substr(4), crc == BigEndianAt(file, at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

// libpng's decoding of the file to 8-bit RGB; empty where it refuses it.
std::vector<uint8_t> DecodedByLibpng(const std::string& file, int width, int height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return rgb;
  if (image.width != static_cast<png_uint_32>(width) || image.height != static_cast<png_uint_32>(height)) {
    png_image_free(&image);
    return rgb;
  }
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  png_image_free(&image);
  return rgb;
}

TEST(PngWriter, ImagesReadBackByZlibAndLibpng) {
  struct Case {
    int width;
    int height;
    const char* what;
  };
  const Case cases[] = {
      {1, 1, "one pixel"},
      {3, 2, "rows of 9 bytes, no multiple of 4"},
      {28, 771, "the filtered rows exactly one full stored block (771 x 85 = 65,535 bytes)"},
      {1, 16384, "one byte past a full block: a second block of 1 byte (16,384 x 4 = 65,536)"},
      {800, 600, "orvmark-render's frame, 22 blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> rgb = Pattern(c.width, c.height);
    const std::string file = PngFile(rgb.data(), c.width, c.height);
    ASSERT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1a\n");

    const std::vector<PngChunk> chunks = Chunks(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const PngChunk& chunk : chunks) EXPECT_TRUE(chunk.crcRight) << chunk.type;
    // Width, height, 8 bits a sample, colour type 2 (RGB), deflate, filter
    // method 0, no interlacing.
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(BigEndianAt(chunks[0].data, 0), static_cast<uint32_t>(c.width));
    EXPECT_EQ(BigEndianAt(chunks[0].data, 4), static_cast<uint32_t>(c.height));
    EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
    EXPECT_EQ(chunks[2].data, "");

    // The image data: each row after its filter byte 0, inflated by zlib
    // (which checks the Adler-32), and stored, not compressed: the zlib
    // header and Adler-32 and 5 bytes a block of at most 65,535 bytes.
    const size_t rowBytes = static_cast<size_t>(c.width) * 3;
    std::string rows;
    for (int y = 0; y < c.height; ++y) {
      rows += '\0';
      rows.append(reinterpret_cast<const char*>(rgb.data()) + y * rowBytes, rowBytes);
    }
    const size_t blocks = (rows.size() + 65534) / 65535;
    EXPECT_EQ(chunks[1].data.size(), 2 + rows.size() + 5 * blocks + 4);
    std::string inflated(rows.size() + 1, '\0');
    uLongf inflatedSize = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                         reinterpret_cast<const Bytef*>(chunks[1].data.data()), chunks[1].data.size()),
              Z_OK);
    inflated.resize(inflatedSize);
    EXPECT_TRUE(inflated == rows);

    EXPECT_TRUE(DecodedByLibpng(file, c.width, c.height) == rgb);
  }
}

// The checks above can fail: a wrong Adler-32 or a byte changed under a
// chunk's CRC is refused by zlib and libpng.
TEST(PngWriter, ReadersRefuseTheFileWithAWrongChecksum) {
  const std::vector<uint8_t> rgb = Pattern(5, 4);
  const std::string file = PngFile(rgb.data(), 5, 4);
  ASSERT_FALSE(DecodedByLibpng(file, 5, 4).empty());
  // The last byte of the Adler-32: four before IDAT's CRC, twelve from the end at IEND.
  std::string adler = file;
  adler[adler.size() - 12 - 4 - 1] ^= 1;
  const std::vector<PngChunk> chunks = Chunks(adler);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_FALSE(chunks[1].crcRight);
  std::string inflated(200, '\0');
  uLongf size = inflated.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(chunks[1].data.data()), chunks[1].data.size()),
            Z_DATA_ERROR);
  // A pixel's byte in the stored data, under the CRC.
  std::string pixel = file;
  pixel[8 + 25 + 8 + 2 + 5 + 1] ^= 0x40;
  EXPECT_TRUE(DecodedByLibpng(pixel, 5, 4).empty());
}

TEST(PngWriter, NoFileOfNoPixels) {
  const uint8_t rgb[3] = {1, 2, 3};
  EXPECT_EQ(PngFile(rgb, 0, 1), "");
  EXPECT_EQ(PngFile(rgb, 1, 0), "");
  EXPECT_EQ(PngFile(rgb, -1, 1), "");
}

}  // namespace
}  // namespace orv
