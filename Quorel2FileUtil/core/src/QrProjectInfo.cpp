/*
 * Maps an IQ rate to a rate class: each of the two class rates gets its own class on an exact
 * match, and every other rate gets the other class.
 */
#include "Quorel2FileUtil/QrProjectInfo.h"

namespace qr {

std::int32_t QrRateClassOf(std::uint32_t iqRate) {
    if (iqRate == kQrRateClass0Hz) return kQrRateClass10MHz;
    if (iqRate == kQrRateClass1Hz) return kQrRateClass30MHz;
    return kQrRateClassOther;
}

}  // namespace qr
