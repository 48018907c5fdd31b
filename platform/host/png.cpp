/*
 * Writes a frame as an RGB PNG through a temporary file beside the target. The target is only
 * touched by the rename at the end, so a failed write leaves an older picture there as it was.
 */
#include "platform/host/png.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// error may be null; the constant false lets callers return the call directly.
bool fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

}  // namespace

bool writePng(const std::string& path, const Frame& frame, std::string* error) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != std::size_t(frame.width) * std::size_t(frame.height))
        return fail(error, "cannot write " + path + ": empty or inconsistent frame");
    std::vector<uint8_t> rgb(frame.pixels.size() * 3);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        // 0x00123456 becomes the bytes 12 34 56 (hex); the top byte is dropped.
        const uint32_t p = frame.pixels[i];
        rgb[i * 3 + 0] = uint8_t(p >> 16);
        rgb[i * 3 + 1] = uint8_t(p >> 8);
        rgb[i * 3 + 2] = uint8_t(p);
    }
    const std::string tmp = path + ".tmp";
    errno = 0;
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return fail(error, "cannot write " + path + ": " + std::strerror(errno));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    const int ok = png_image_write_to_stdio(&image, f, 0, rgb.data(), png_int_32(frame.width * 3), nullptr);
    // Saved at once, since later calls may change errno. Zero means no system error was recorded,
    // and libpng's own message is used.
    const int writeErrno = errno;
    std::string why;
    if (!ok) {
        why = writeErrno ? std::strerror(writeErrno) : image.message;
    } else if (std::fflush(f) != 0 || std::ferror(f)) {
        why = std::strerror(errno);
    }
    png_image_free(&image);
    errno = 0;
    // Buffered data may fail to reach the file only at fflush or fclose, so both are checked
    // before the rename; an earlier error is kept.
    if (std::fclose(f) != 0 && why.empty()) why = std::strerror(errno);
    if (!why.empty()) {
        std::remove(tmp.c_str());
        return fail(error, "cannot write " + path + ": " + why);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        std::remove(tmp.c_str());
        return fail(error, "cannot write " + path + ": " + std::strerror(err));
    }
    return true;
}

}  // namespace platform
