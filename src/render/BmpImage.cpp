/*
 * Reads an uncompressed 24-bit BMP into tightly packed rows, top row first. The file is loaded
 * whole; then readLayout extracts the header, pixelsFit checks it against the file's size, and
 * copyRows copies without further checks, so this order must stay. The caller's image is changed
 * only on success.
 */
#include "render/BmpImage.h"

#include "data/SafeFile.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

// Little-endian. The top byte is widened before the shift, as 255 << 24 does not fit in an int.
// The caller ensures that four bytes exist.
uint32_t u32(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t u16(const std::vector<unsigned char>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

std::vector<unsigned char> readFile(const std::string& path)
{
    std::string bytes, why;
    // Limited to 1 GiB. A failure gives an empty vector, which readLayout rejects by its size.
    if (!readRegularFile(path, std::uint64_t(1) << 30, bytes, why))
        return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Header fields after the magic bytes and header size were found sound.
struct Layout {
    int64_t width;
    int64_t height;  // negative: rows stored top first
    uint16_t planes;
    uint16_t bits;
    uint32_t compression;
    uint32_t pixelOffset;
};

bool readLayout(const std::vector<unsigned char>& file, Layout& layout)
{
    if (file.size() < kFileHeader + kInfoHeader || file[0] != 'B' || file[1] != 'M')
        return false;
    uint32_t headerSize = u32(file, 14);
    // The size test above keeps this subtraction from wrapping.
    if (headerSize < kInfoHeader || headerSize > file.size() - kFileHeader)
        return false;
    layout.width = int32_t(u32(file, 18));
    layout.height = int32_t(u32(file, 22));
    layout.planes = u16(file, 26);
    layout.bits = u16(file, 28);
    layout.compression = u32(file, 30);
    layout.pixelOffset = u32(file, 10);
    return true;
}

// Whether every padded row lies inside the file.
bool pixelsFit(const Layout& layout, size_t fileSize)
{
    if (layout.planes != 1 || layout.compression != 0 || layout.width <= 0 || layout.height == 0 ||
        layout.height == INT32_MIN)
        return false;
    // Rows are padded to multiples of 4 bytes: a width of 5 has 15 bytes and takes 16.
    uint64_t stride = (uint64_t(layout.width) * 3 + 3) & ~uint64_t(3);
    uint64_t rows = uint64_t(layout.height < 0 ? -layout.height : layout.height);
    // The offset is tested first so that the subtraction cannot wrap.
    return layout.pixelOffset <= fileSize && stride * rows <= fileSize - layout.pixelOffset;
}

void copyRows(const std::vector<unsigned char>& file, const Layout& layout, BmpImage& image)
{
    image.width = int(layout.width);
    image.height = int(layout.height < 0 ? -layout.height : layout.height);
    size_t row = size_t(image.width) * 3;
    size_t stride = (row + 3) & ~size_t(3);
    image.bgr.resize(row * image.height);
    for (int y = 0; y < image.height; ++y) {
        // Bottom-up files keep the top row last.
        int source = layout.height > 0 ? image.height - 1 - y : y;
        // Copies the row without its padding. In a bottom-up file of 3 rows, y = 0 takes stored
        // row 2.
        std::memcpy(&image.bgr[row * y], &file[layout.pixelOffset + stride * source], row);
    }
}

}  // namespace

BmpResult readBmp24(const std::string& path, BmpImage& image)
{
    std::vector<unsigned char> file = readFile(path);
    Layout layout;
    if (!readLayout(file, layout))
        return BmpResult::Unreadable;
    // Tested before pixelsFit, whose row size holds only for 24 bits.
    if (layout.bits != 24)
        return BmpResult::Not24Bit;
    if (!pixelsFit(layout, file.size()))
        return BmpResult::Unreadable;
    copyRows(file, layout, image);
    return BmpResult::Loaded;
}
