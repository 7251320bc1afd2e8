#include "platform/imaging/Metafile.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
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
    device->type = wmf_gd_image;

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
    if (wmf_play(holder.api, 0, &bbox) != wmf_E_None || !device->gd_image) return {};

    const int* pixels = wmf_gd_image_pixels(device->gd_image);
    if (!pixels) return {};
    // The drawing's pixels carry a 7-bit transparency (0 opaque, 127 clear); the
    // picture is laid on white, as a metafile shows on paper.
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (unsigned y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < width; ++x) {
            const auto p = static_cast<uint32_t>(pixels[y * width + x]);
            const int clear = static_cast<int>((p >> 24) & 0x7F);
            const int opaque = 127 - clear;
            auto blend = [&](int c) { return (c * opaque + 255 * clear) / 127; };
            line[x] = qRgb(blend(static_cast<int>((p >> 16) & 0xFF)), blend(static_cast<int>((p >> 8) & 0xFF)),
                           blend(static_cast<int>(p & 0xFF)));
        }
    }
    return image;
}

}  // namespace fu::imaging::metafile
