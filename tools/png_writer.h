// An 8-bit RGB image as the bytes of a PNG file, for orvmark-render: through
// libpng where it is found (png_writer_libpng.cpp), else by orvmark's own
// encoder (png_writer.cpp: the image data in stored, uncompressed deflate
// blocks, so a larger file, but one any PNG reader reads).
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The image of width x height pixels (both at least 1), rgb holding its rows
// from the top, each width x 3 bytes of red, green and blue; empty where the
// file cannot be made.
std::string PngFile(const uint8_t* rgb, int width, int height);

}  // namespace orv
