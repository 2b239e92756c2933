/*
 * Encodes RGB rows with libpng into a ReplacingFile, committed only after both the encoding and
 * the closing of the stream succeeded. writePng holds the stream and the objects with destructors,
 * while writeRows makes the libpng calls and turns a jump out of onError into a false result, with
 * the reason left in Failure.
 */
#include "output/PngFile.h"

#include "data/SafeFile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// libpng leaves through longjmp: what it passes through holds no object
// with a destructor, and the message lands in a plain buffer.
struct Failure {
    char message[256];
};

// libpng does not allow an error handler to return, so this one jumps to the setjmp in writeRows.
// snprintf cuts a message that is too long for the buffer.
void onError(png_structp png, png_const_charp message)
{
    Failure* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

// An empty handler drops warnings, which libpng's default handler would print.
void onWarning(png_structp, png_const_charp) {}

bool writeRows(std::FILE* file, int width, int height, const unsigned char* rgb, Failure* failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, onError, onWarning);
    if (!png) {
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    // Has to be set before the calls below, whose errors jump back here with 1. png and info do
    // not change after this point, so their values still hold after the jump and both can be
    // freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows lie without padding, 1920 bytes each at a width of 640; the cast to size_t keeps the
    // offset of a large picture from overflowing int.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const unsigned char* rgbTopRowFirst, std::string& error)
{
    ReplacingFile out(path);
    std::FILE* file = out.create(error) ? ::fdopen(out.fd(), "wb") : nullptr;
    if (!file) {
        if (error.empty())
            error = "Cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out.released();
    Failure failure{};
    bool written = writeRows(file, width, height, rgbTopRowFirst, &failure);
    // fclose writes out the last buffered bytes, so a full disk may show only here. An earlier
    // libpng message is kept.
    if (std::fclose(file) != 0 && written) {
        written = false;
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
    }
    if (written)
        return out.commit(error);
    error = "Cannot write ";
    error += path;
    error += ": ";
    error += failure.message;
    return false;
}
