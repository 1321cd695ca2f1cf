// The receiver's power lines and GPS sentences, as UTF-16 payloads the way they
// arrive and as text: every number of any size must read without undefined behaviour.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzEntry.h"
#include "QuorelMFC/QrLogParser.h"
#include "QuorelMFC/QrText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const std::string decoded = qr::QrUtf16LeToUtf8({data, size});
    for (const std::string* text : {&utf8, &decoded}) {
        (void)qr::QrParsePowerLine(*text);  // any index may come; it is bounded where it is used
        qr::GpsInfo_t gps{};
        qr::QrParseGpsSentence(*text, gps);
        if (gps.NorthSouth != 0 && gps.NorthSouth != 1) std::abort();
        if (gps.EastWest != 0 && gps.EastWest != 2 && gps.EastWest != 3) std::abort();
        if (gps.Valid != 0 && gps.Valid != 1) std::abort();
        (void)qr::QrParseDouble(*text);
        (void)qr::QrParseInt(*text);
    }
    return 0;
}
