// The stream-frame assembler fed fragment numbers and payloads of any value for frames
// of any size: it must never write outside the half it is given, and a frame it calls
// complete must have had every fragment in order.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzEntry.h"
#include "FuzzInput.h"
#include "QuorelMFC/CQrFrameAssembler.h"
#include "QuorelMFC/QrContexts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Assembler = qr::CQrFrameAssembler;
    FuzzInput in(data, size);
    // Frame sizes up to twice a half, so that sizes the half cannot hold come up too.
    const std::size_t frameBytes = in.U32() % (2 * qr::kFrameHalfBytes + 1);
    // Each half its own allocation of exactly its size, so that a stray write shows.
    std::vector<std::vector<std::uint8_t>> halves(2, std::vector<std::uint8_t>(qr::kFrameHalfBytes));
    Assembler assembler;
    std::array<std::uint8_t, Assembler::kFragmentBytes> payload{};
    std::uint32_t expected = Assembler::kFirstFragment;
    bool inOrder = false;
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        std::uint32_t fragment = 0;
        if (op & 1) {
            fragment = in.U32();  // any number at all
        } else {
            fragment = Assembler::kFirstFragment + in.Byte() % 130;  // near the valid range
        }
        payload.fill(op);
        if (Assembler::IsFirst(fragment)) {
            assembler.Begin();
            expected = Assembler::kFirstFragment;
            inOrder = true;
        }
        inOrder = inOrder && fragment == expected;
        ++expected;
        const auto step = assembler.Add(fragment, payload, frameBytes, halves[assembler.Half()]);
        if (step == Assembler::Step::Complete) {
            // Complete only for whole frames that arrived in order and fit the half.
            if (!inOrder || frameBytes == 0 || frameBytes > qr::kFrameHalfBytes) std::abort();
            assembler.NextHalf();
        }
    }
    return 0;
}
