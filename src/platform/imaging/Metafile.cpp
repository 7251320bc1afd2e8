#include "platform/imaging/Metafile.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fu::imaging::metafile {

namespace {

// A picture larger than this on either side is drawn smaller, keeping its
// proportions: a damaged header must not ask for gigabytes.
constexpr unsigned kMaxSide = 4096;
constexpr double kResolution = 96.0;  // dots per inch of the drawn picture

uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

constexpr const char* kLibwmfFontFolder = "/usr/share/fonts/type1/urw-base35";

std::string& fontFolder() {
    static std::string folder = kLibwmfFontFolder;
    return folder;
}

// Releases libwmf's handle on every way out.
struct ApiHolder {
    wmfAPI* api = nullptr;
    bool memOpen = false;
    ~ApiHolder() {
        if (!api) return;
        if (memOpen) wmf_mem_close(api);
        wmf_api_destroy(api);
    }
};

}  // namespace

bool looksLikeMetafile(const std::string& bytes) {
    if (bytes.size() >= 22 && le32(bytes, 0) == 0x9AC6CDD7u) return true;  // placeable header
    // Plain header: type 1 (memory) or 2 (disk), header size 9 words, version 0x0100 or 0x0300.
    if (bytes.size() >= 18) {
        const uint16_t type = le16(bytes, 0), headerWords = le16(bytes, 2), version = le16(bytes, 4);
        return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
    }
    return false;
}

void setFontFolder(const std::string& folder) { fontFolder() = folder.empty() ? kLibwmfFontFolder : folder; }

std::string missingFonts() {
    std::error_code ec;
    // The font every metafile falls back to.
    if (std::filesystem::exists(std::filesystem::path(fontFolder()) / "NimbusSans-Regular.t1", ec)) return {};
    return "the fonts for drawing the text of Windows metafiles are not installed (the package fonts-urw-base35, "
           "in " +
           fontFolder() + ")";
}

QImage render(const std::string& bytes) {
    if (!looksLikeMetafile(bytes)) return {};
    // libwmf reads from a buffer it may not change, but asks for a non-const pointer.
    std::vector<unsigned char> data(bytes.begin(), bytes.end());

    ApiHolder holder;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&holder.api, flags, &options) != wmf_E_None || !holder.api) {
        holder.api = nullptr;
        return {};
    }
    wmf_gd_t* device = WMF_GD_GetData(holder.api);
    // The drawing comes back as PNG bytes through our own sink, so libwmf frees its
    // drawing surface itself; a surface handed over as an image would be left to a
    // caller that has no way to free it.
    if (!(device->flags & WMF_GD_SUPPORTS_PNG)) return {};
    std::string png;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &png;
    device->sink.function = [](void* context, char* buffer, int length) {
        if (length > 0) static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
        return length;
    };

    if (wmf_mem_open(holder.api, data.data(), static_cast<long>(data.size())) != wmf_E_None) return {};
    holder.memOpen = true;

    wmfD_Rect bbox{};
    if (wmf_scan(holder.api, 0, &bbox) != wmf_E_None) return {};
    unsigned int width = 0, height = 0;
    if (wmf_display_size(holder.api, &width, &height, kResolution, kResolution) != wmf_E_None || width == 0 ||
        height == 0)
        return {};
    if (width > kMaxSide || height > kMaxSide) {
        const double scale = static_cast<double>(kMaxSide) / std::max(width, height);
        width = std::max(1u, static_cast<unsigned>(width * scale));
        height = std::max(1u, static_cast<unsigned>(height * scale));
    }
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    if (wmf_play(holder.api, 0, &bbox) != wmf_E_None || png.empty()) return {};

    // The drawing is laid on white, as a metafile shows on paper.
    QImage drawn;
    if (!drawn.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG")) return {};
    QImage image(drawn.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return image;
}

}  // namespace fu::imaging::metafile
