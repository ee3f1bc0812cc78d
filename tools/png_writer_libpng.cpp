// The PNG through libpng's simplified writing interface, where libpng is
// found: compressed as libpng chooses.
#include <png.h>

#include <cstring>

#include "tools/png_writer.h"

namespace orv {

std::string PngFile(const uint8_t* rgb, int width, int height) {
  if (width < 1 || height < 1) return "";
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::string bytes;
  const png_int_32 stride = width * 3;
  if (png_image_write_get_memory_size(image, size, 0, rgb, stride, nullptr)) {
    bytes.resize(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb, stride, nullptr)) bytes.clear();
    bytes.resize(bytes.empty() ? 0 : size);
  }
  png_image_free(&image);
  return bytes;
}

}  // namespace orv
