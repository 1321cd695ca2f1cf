/*
 * Maps a receiver error code to its short text by binary search over a table sorted by code. A
 * compile-time check enforces that order. Codes 0 and 1 give an empty text, and a code missing
 * from the table gives "Error Unknown".
 */
#include "DeviceErrorText.h"

#include <algorithm>
#include <iterator>

namespace qrex {
namespace {

// One table row: a receiver error code and its status-bar text.
struct ErrorText {
    std::uint32_t Code;
    const char* Text;
};

// Sorted by code.
constexpr ErrorText kErrorTexts[] = {
    {4096, "Err"},
    {4097, "Err:Get Card Info"},
    {4098, "Err:Set Card Info"},
    {4099, "Err:Write Zero"},
    {4100, "Err:Read Zero"},
    {4101, "Err:VpdRead"},
    {4102, "Err:VpdWrite"},
    {4103, "Err:RefType"},
    {4104, "Err:TriggerType"},
    {4352, "Err:IO"},
    {4353, "Err:IO Handle"},
    {4354, "Err:IO Dev IF"},
    {4355, "Err:IO Alloc"},
    {4356, "Err:IO IF Detail"},
    {4357, "Err:IO Soft Reset"},
    {4358, "Err:IO Int Mask"},
    {4359, "Err:IO Int Csr"},
    {4360, "Err:IO Read Ctr"},
    {4361, "Err:IO Write Ctr"},
    {4362, "Err:IO Bit Len"},
    {4363, "Err:IO Timeout"},
    {4364, "Err:IO Invalid RW"},
    {4365, "Err:IO Power Off"},
    {4366, "Err:IO Power On"},
    {4367, "Err:GPS"},
    {4368, "Err:Get Rate"},
    {4608, "Err:Rom"},
    {4609, "Err:Rom U"},
    {4610, "Err:Rom L"},
    {4611, "Err:Rom W"},
    {4612, "Err:Rom R"},
    {4613, "Err:Rom C"},
    {4614, "Err:Rom S"},
    {4615, "Err:Rom V R"},
    {4616, "Err:Rom V W"},
    {4617, "Err:Rom S R"},
    {4624, "Err:Rom S W"},
    {4625, "Err:Rom K R"},
    {4626, "Err:Rom K W"},
    {4628, "Err:Rom U D"},
    {4864, "Err:FFS"},
    {4865, "Err:FFS Param"},
    {4866, "Err:FFS R Min"},
    {4867, "Err:FFS R Max"},
    {4868, "Err:FFS Mod Min"},
    {4869, "Err:FFS Mod Max"},
    {4870, "Err:FFS Int Max"},
    {4871, "Err:FFS Ref Param"},
    {4872, "Err:FFS freq param"},
    {4880, "Err:FFS Res Param"},
    {5120, "Err:DAC"},
    {5121, "Err:DAC Len"},
    {5122, "Err:DAC Reg"},
    {5123, "Err:DAC NCO"},
    {5124, "Err:DAC Lock"},
    {5125, "Err:DAC Param"},
    {5126, "Err:DAC CH"},
    {5127, "Err:DAC ARB"},
    {5128, "Err:DAC INT"},
    {5129, "Err:DAC DCO"},
    {5130, "Err:DAC DELAY"},
    {5376, "Err:ADF 2400M"},
    {5377, "Err:ADF 2400M Param"},
    {5632, "Err:ADF 60M"},
    {5633, "Err:ADF 60M Param"},
    {5888, "Err:AttenPlus"},
    {5889, "Err:AttenPlus param"},
    {5890, "Err:AttenPlus Time Out"},
    {5891, "Err:AttenPlus BW"},
    {5892, "Err:AttenPlus Freq"},
    {6144, "Err:DC"},
    {6145, "Err:DC param"},
    {6146, "Err:DC Time Out"},
    {6147, "Err:DC BW"},
    {6148, "Err:DC Freq"},
    {6149, "Err:DC Gain"},
    {6150, "Err:DC Range"},
    {6400, "Err:Atten"},
    {6401, "Err:Atten Param"},
    {6657, "Err:Download"},
    {6912, "Err:Play file"},
    {6913, "Err:Record file"},
    {6914, "Err:delete"},
    {6915, "Err:Max"},
    {6916, "Err:Create Rec File"},
    {6917, "Err:Create Ext File"},
    {6918, "Err:Slider"},
    {6919, "Err:Handle Max"},
    {6920, "Err:Mode"},
    {6921, "Err:Play Not Ext File"},
    {6922, "Err:Capture Overflow"},
    {6923, "Err:No Ext Drive"},
    {6924, "Err:Hard Disk FULL"},
    {6925, "Err:rename"},
    {6926, "Saturation"},
    {6927, "Invalide Mode"},
    {7168, "Infinite Record Full Space"},
    {7424, "Err:VOdo Device Open"},
    {7425, "Err:VOdo Lib Init"},
    {7426, "Err:VOdo Card Register"},
    {7427, "Err:VOdo Card Cleanup"},
    {7428, "Err:VOdo Invalid Handle"},
    {7429, "Err:VOdo Invalid Low Handle"},
    {7430, "Err:VOdo DMA Read"},
    {7431, "Err:VOdo DMA Write"},
    {7432, "Err:VOdo Time Out"},
    {7680, "Err:Invalid SysMode"},
    {7681, "Err:Invalid Ctrl State"},
    {7682, "Err:Invalid Trig Param"},
    {7683, "Err:Invalid Trig Out Level Param"},
    {7684, "Err:Invalid RF Out Param"},
    {7685, "Err:Invalid Spec Inv Param"},
    {7686, "Err:Invalid AGC State Param"},
    {7687, "Err:Invalid SMode Param"},
    {7688, "Err:Invalid AWGN Param"},
    {7936, "Err:Invalid PCB Ver"},
    {7937, "Err:Invalid Image Type"},
    {7938, "Err:No DSP CPLD"},
    {7939, "Err:No DSP Crypto Mem"},
    {61440, "Tx Buffer First Full"},
};

// Requires strictly increasing codes, so a duplicate fails the check as well as a row out of
// order. lower_bound finds a code only in an ascending table.
constexpr bool SortedByCode() {
    for (std::size_t i = 1; i < std::size(kErrorTexts); ++i) {
        if (kErrorTexts[i - 1].Code >= kErrorTexts[i].Code) return false;
    }
    return true;
}
// A row added out of order stops the build instead of making lookups miss codes silently.
static_assert(SortedByCode());

// Codes at or below this value mean no error.
constexpr std::uint32_t kNoErrorLast = 1;  // codes 0 and 1 mean no error

}  // namespace

QString DeviceErrorText(std::uint32_t code) {
    // Codes 0 and 1 show nothing in the pane.
    if (code <= kNoErrorLast) return {};
    // Returns the first row whose code is not less than the one asked for. For 4352 that is the
    // row "Err:IO". For 4105 it is also the 4352 row, which differs from the code, so the code is
    // unknown.
    const auto* it = std::lower_bound(std::begin(kErrorTexts), std::end(kErrorTexts), code,
                                      [](const ErrorText& e, std::uint32_t c) { return e.Code < c; });
    // Two cases count as unknown: a code above 61440, which leaves the iterator at the end, and a
    // code between two rows.
    if (it == std::end(kErrorTexts) || it->Code != code) return QStringLiteral("Error Unknown");
    // The texts are plain ASCII, so the Latin-1 conversion keeps them unchanged.
    return QString::fromLatin1(it->Text);
}

}  // namespace qrex
