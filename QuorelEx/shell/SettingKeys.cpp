/*
 * Three constant tables sit behind accessor functions: the value name of each settings slot, the
 * default colour of each graph colour role, and the default window rectangles. A compile-time
 * check holds the name table to slot order. The two indexed accessors never read outside their
 * tables: a bad colour role gives 0 and a bad rectangle index gives entry 0.
 */
#include "SettingKeys.h"

namespace qrex {
namespace {

// Entry i must carry Slot i, and each name literal can hold at most 19 characters so it fits the
// 20 char16_t with its terminator; the longest, Qr2EvtRec_KeepFiles, has 19. Colour slots run page
// by page, 11 roles each: ColorSlot(1, 0) = 24 + 11 = 35, which is QrPwBGColor.
constexpr SettingKey_t kSettingKeys[kSettingSlotCount] = {
    {0, u"QrRecordPlayMode"},    {1, u"QrRecordFreq"},         {2, u"QrRecordRange"},       {3, u"QrRecordBW"},
    {4, u"QrRecordPlayBack"},    {5, u"QrRecordAGCEnb"},       {6, u"QrRecordAGCSpeed"},    {7, u"QrRecordPreAMP"},
    {8, u"QrPlayFreq"},          {9, u"QrPlayGain"},           {10, u"QrPlayBW"},           {11, u"QrPlayIQRate"},
    {12, u"QrPlaySpectInv"},     {13, u"QrViewerResBW"},       {14, u"QrViewerAvrType"},    {15, u"QrViewerAvrCnt"},
    {16, u"QrViewerUnitdB"},     {17, u"QrViewerMarker"},      {18, u"QrSystemRef10MHz"},   {19, u"QrSystemTrigger"},
    {20, u"QrRecordStopType"},   {21, u"QrRecordStopTime"},    {22, u"QrUpdateSpeed"},      {23, u"QrFrequencyStep"},
    {24, u"QrSpecBGColor"},      {25, u"QrSpecAxisColor"},     {26, u"QrSpecGridColor"},    {27, u"QrSpecTextColor"},
    {28, u"QrSpecTextFoColor"},  {29, u"QrSpecTextSeColor"},   {30, u"QrSpecDataColor"},    {31, u"QrSpecFadeColor"},
    {32, u"QrSpecDragColor"},    {33, u"QrSpecMaxHoldColor"},  {34, u"QrSpecMinHoldColor"}, {35, u"QrPwBGColor"},
    {36, u"QrPwAxisColor"},      {37, u"QrPwGridColor"},       {38, u"QrPwTextColor"},      {39, u"QrPwTextFoColor"},
    {40, u"QrPwTextSeColor"},    {41, u"QrPwDataColor"},       {42, u"QrPwFadeColor"},      {43, u"QrPwDragColor"},
    {44, u"QrPwMaxHoldColor"},   {45, u"QrPwMinHoldColor"},    {46, u"QrGpsBGColor"},       {47, u"QrGpsAxisColor"},
    {48, u"QrGpsGridColor"},     {49, u"QrGpsTextColor"},      {50, u"QrGpsTextFoColor"},   {51, u"QrGpsTextSeColor"},
    {52, u"QrGpsDataColor"},     {53, u"QrGpsFadeColor"},      {54, u"QrGpsDragColor"},     {55, u"QrGpsMaxHoldColor"},
    {56, u"QrGpsMinHoldColor"},  {57, u"QrIQBGColor"},         {58, u"QrIQAxisColor"},      {59, u"QrIQGridColor"},
    {60, u"QrIQTextColor"},      {61, u"QrIQTextFoColor"},     {62, u"QrIQTextSeColor"},    {63, u"QrIQDataColor"},
    {64, u"QrIQFadeColor"},      {65, u"QrIQDragColor"},       {66, u"QrIQMaxHoldColor"},   {67, u"QrIQMinHoldColor"},
    {68, u"Qr2SystemMode"},      {69, u"Qr2FREQHFHP"},         {70, u"Qr2FREQHFLP"},        {71, u"Qr2FREQLF"},
    {72, u"Qr2FREQLFAM"},        {73, u"Qr2RangeHFHP"},        {74, u"Qr2RangeHFLP"},       {75, u"Qr2RangeLF"},
    {76, u"Qr2RangeLFAM"},       {77, u"Qr2IQRateHFHP"},       {78, u"Qr2IQRateHFLP"},      {79, u"Qr2IQRateLF"},
    {80, u"Qr2IQRateLFAM"},      {81, u"Qr2PlayFreq"},         {82, u"Qr2PlayGain"},        {83, u"Qr2PlaySpectralInv"},
    {84, u"Qr2PlayIQRate"},      {85, u"Qr2RecordPlayback"},   {86, u"Qr2RecordAGC"},       {87, u"Qr2RecordAGCSpeed"},
    {88, u"Qr2SystemRef10MHz"},  {89, u"Qr2SystemTrig"},       {90, u"Qr2SystemTrigLevel"}, {91, u"Qr2FullBandStart"},
    {92, u"Qr2FullBandEnd"},     {93, u"Qr2EvtRec_KeepFiles"}, {94, u"Qr2EvtRec_RecTime"},  {95, u"Qr2EvtRec_BwEnb"},
    {96, u"Qr2EvtRec_BwMax"},    {97, u"Qr2EvtRec_BwMin"},     {98, u"Qr2EvtRec_UdpEnb"},   {99, u"Qr2EvtRec_UdpPort"},
    {100, u"Qr2EvtRec_LogPath"},
};

// The table is sized kSettingSlotCount, so a missing initialiser becomes a zero-filled entry whose
// Slot 0 and empty name fail here. A misplaced or renumbered entry fails too, and the
// static_assert stops the build.
constexpr bool SlotsInOrder() {
    for (int i = 0; i < kSettingSlotCount; ++i) {
        if (kSettingKeys[i].Slot != static_cast<std::uint32_t>(i) || kSettingKeys[i].Name[0] == 0) return false;
    }
    return true;
}
static_assert(SlotsInOrder());

constexpr std::uint32_t kDefaultColors[kColorRoles] = {
    0xFF000000,  // background
    0xFF7F7F7F,  // axis
    0xFF3C3C3C,  // grid
    0x000E7AE8,  // text
    0x00F0CAA6,  // focused text
    0x7FFFFFFF,  // selected text
    0xAAE87A0E,  // data
    0xFEFFFFFF,  // fade
    0x7F007FFF,  // drag block
    0xAA00FF00,  // max hold
    0xAA00FFFF,  // min hold
};

// Two rows of three 474 x 270 cells for the live views.
constexpr WindowRectDefault kWindowRects[kWindowRectCount] = {
    {"QrMainPos", 66, 87, 1026, 832},       {"QrSpectrumPos", 0, 0, 474, 270}, {"QrMPowerPos", 474, 270, 948, 540},
    {"QrGpsPos", 474, 0, 948, 270},         {"QrIQPos", 0, 270, 474, 540},     {"QrGoogleMapPos", 948, 0, 1422, 270},
    {"QrBaiduMapPos", 948, 270, 1422, 540},
};

}  // namespace

// Points at static storage holding kSettingSlotCount entries, valid for the whole run.
const SettingKey_t* SettingKeys() { return kSettingKeys; }

// Roles outside 0..10 get 0 instead of a read past the table.
std::uint32_t DefaultGraphColor(int role) { return role >= 0 && role < kColorRoles ? kDefaultColors[role] : 0; }

const WindowRectDefault& WindowRectDefaults(int index) {
    // An out-of-range index, say 7 or -1, falls back to entry 0, the main window's QrMainPos
    // rectangle 66, 87, 1026, 832.
    return kWindowRects[index >= 0 && index < kWindowRectCount ? index : 0];
}

}  // namespace qrex
