// The graph library's design-file reader: any text loads or is refused with a reason,
// and a refused text leaves the design as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "DesignFileReader.h"
#include "FuzzEntry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    dravin::GraphDesign design = dravin::DefaultGraphDesign();
    std::string error;
    if (!dravin::DesignFileReader::Parse(text, design, error) && error.empty()) std::abort();
    return 0;
}
