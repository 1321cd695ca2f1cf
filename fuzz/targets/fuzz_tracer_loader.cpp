// The signal tracer's loading of a project file, then everything it shows of one:
// every record by index and the CSV text.
#include <cstdint>
#include <cstdlib>

#include "FuzzEntry.h"
#include "FuzzTempDir.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = FuzzTempDir() / "trace.qpj";
    FuzzWriteFile(file, data, size);
    qst::TQuorelQPJ qpj;
    qpj.SetOnLog([](const std::string&) {});
    if (qpj.LoadFromFile(file)) {
        const int count = qpj.GetDataCount();
        if (count < 0) std::abort();
        for (int i = -1; i <= count; ++i) (void)qpj.GetData(i);
        (void)qpj.CsvText();
        (void)qpj.IQFileName();
    } else if (!qpj.IsEmpty()) {
        std::abort();  // a failed load keeps what was there: nothing, here
    }
    return 0;
}
