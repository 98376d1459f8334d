/*
 * Reads the EXIF, XMP and picture size of a HEIC or HEIF image. exiv2 reads first. libheif then
 * fills in the XMP and EXIF only where exiv2 found none, and its size replaces exiv2's whenever
 * both dimensions are positive. Each reader runs in its own try block, so a failure in one keeps
 * what the other found.
 */
#include "heif_metadata.h"

#include <QFile>
#include <libheif/heif.h>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The XMP packet of a HEIC (a "mime" item of type application/rdf+xml), where exiv2 found none.
void readHeifXmp(heif_image_handle* handle, Exiv2::XmpData& xmp)
{
    // Lists at most 8 "mime" metadata blocks.
    heif_item_id ids[8] = {};
    const int n = heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids, 8);
    // Stops at the first block that decodes into any XMP.
    for (int i = 0; i < n && xmp.empty(); ++i) {
        const char* type = heif_image_handle_get_metadata_content_type(handle, ids[i]);
        if (!type || std::string_view(type) != "application/rdf+xml")
            continue;
        // The buffer is sized from the block's reported size and filled with zeros.
        std::string packet(heif_image_handle_get_metadata_size(handle, ids[i]), '\0');
        // The packet is cut at its first zero byte; with none, find gives npos and substr keeps
        // all of it.
        if (heif_image_handle_get_metadata(handle, ids[i], packet.data()).code == heif_error_Ok)
            Exiv2::XmpParser::decode(xmp, packet.substr(0, packet.find('\0')));
    }
}

// A HEIC's Exif item starts with a 4-byte offset to the TIFF header.
void readHeif(const QString& path, HeifMetadata& out)
{
    // The context is freed on every return below.
    std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif_context_alloc(), heif_context_free);
    if (!ctx
        || heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return;
    heif_image_handle* raw = nullptr;
    // Without a primary image nothing more is read, and exiv2's values stand.
    if (heif_context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok)
        return;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(raw, heif_image_handle_release);
    // libheif's size is the picture as shown (cropped and rotated), exiv2's the coded one.
    if (heif_image_handle_get_width(raw) > 0 && heif_image_handle_get_height(raw) > 0) {
        out.width = heif_image_handle_get_width(raw);
        out.height = heif_image_handle_get_height(raw);
    }
    if (out.xmp.empty())
        readHeifXmp(raw, out.xmp);
    heif_item_id id = 0;
    // Only the first Exif block is read, and only when exiv2 found no EXIF.
    if (!out.exif.empty() || heif_image_handle_get_list_of_metadata_block_IDs(raw, "Exif", &id, 1) < 1)
        return;
    std::vector<uint8_t> data(heif_image_handle_get_metadata_size(raw, id));
    // A block of 4 bytes or fewer holds no room past its offset field, so it is skipped.
    if (data.size() <= 4 || heif_image_handle_get_metadata(raw, id, data.data()).code != heif_error_Ok)
        return;
    // The first 4 bytes are read big-endian and skipped themselves: bytes 00 00 00 06 give offset
    // 10, where the TIFF header starts.
    const size_t offset = 4 + ((size_t(data[0]) << 24) | (size_t(data[1]) << 16) | (size_t(data[2]) << 8) | data[3]);
    // An offset at or past the end is ignored, so the parser is never given a pointer beyond the
    // buffer.
    if (offset < data.size())
        Exiv2::ExifParser::decode(out.exif, data.data() + offset, uint32_t(data.size() - offset));
}

}  // namespace

HeifMetadata readHeifMetadata(const QString& path)
{
    HeifMetadata out;
    // An unreadable or unknown file throws here; the catch leaves out as it was when the throw
    // happened.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        out.exif = image->exifData();
        out.xmp = image->xmpData();
        out.width = image->pixelWidth();
        out.height = image->pixelHeight();
    } catch (const std::exception&) {
    }
    // Runs even after exiv2 failed, so libheif alone can still supply size, XMP and EXIF.
    try {
        readHeif(path, out);
    } catch (const std::exception&) {
    }
    return out;
}
