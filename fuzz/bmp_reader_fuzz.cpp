// The BMP reader of POI icons on arbitrary bytes: it gives an icon or a reason, never reads
// outside the bytes (AddressSanitizer watches), and an icon it gives is whole: at most 64 x 64
// pixels, every pixel a palette entry, at most 256 colours. Written into a GPI file, the icon
// decodes back to the same pixels and colours.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "common/text_block.h"
#include "fuzz_support.h"
#include "gpi/bmp_reader.h"
#include "gpi/gpi_writer.h"
#include "support/gpi_decoder.h"

using namespace speedvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const gpi::IconReading reading =
        gpi::read_bmp(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(reading.icon.has_value() != !reading.problem.empty(), "an icon or a reason");
    if (!reading.icon) {
        return 0;
    }
    const gpi::Icon& icon = *reading.icon;
    FUZZ_CHECK(icon.width >= 1 && icon.width <= gpi::Icon::kMaxSide && icon.height >= 1 &&
                   icon.height <= gpi::Icon::kMaxSide,
               "at most 64 x 64 pixels");
    FUZZ_CHECK(icon.pixels.size() == std::size_t{icon.width} * icon.height, "every pixel");
    FUZZ_CHECK(!icon.palette.empty() && icon.palette.size() <= 256, "at most 256 colours");
    for (const std::uint8_t pixel : icon.pixels) {
        FUZZ_CHECK(pixel < icon.palette.size(), "every pixel a palette entry");
    }

    gpi::GpiWriter writer("Icon", 0, icon);
    writer.add(gpi::GpiPoint{1.0, 2.0, "P", "", 10.0, std::nullopt});
    TextBlock out;
    writer.write(out);
    testing::DecodedGpi file;
    try {
        file = testing::GpiDecoder(out.view()).decode();
    } catch (const std::runtime_error& error) {
        FUZZ_CHECK(false, error.what());
    }
    FUZZ_CHECK(file.has_bitmap && file.bitmap.width == icon.width &&
                   file.bitmap.height == icon.height && file.bitmap.pixels == icon.pixels,
               "the bitmap holds the icon's pixels");
    for (std::size_t i = 0; i < icon.palette.size(); ++i) {
        FUZZ_CHECK(file.bitmap.palette[i] == icon.palette[i], "and its colours");
    }
    return 0;
}
