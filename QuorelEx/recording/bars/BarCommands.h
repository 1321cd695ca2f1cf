// Small sending steps the bars share.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/WindowMessages.h"

namespace qrex {
class CQuorelExApp;
}

namespace qrex::bars {

// The UTF-16 code units of a text, little-endian, without a terminator.
QByteArray Utf16Payload(const QString& text);

// The value is stored in its settings slot first, then sent as `bytes` little-endian bytes.
void StoreAndSend(CQuorelExApp& app, int slot, std::uint32_t cmd, std::uint32_t value, std::size_t bytes,
                  qrplat::WndHandle reply);
// Sent through the application's send-and-store (which stores what the id maps to).
unsigned SendValue(CQuorelExApp& app, std::uint32_t cmd, std::uint32_t value, std::size_t bytes,
                   qrplat::WndHandle reply);
unsigned SendEmpty(CQuorelExApp& app, std::uint32_t cmd, qrplat::WndHandle reply);

// Both mode entries record to drive D: of the receiver's own storage: storage 0, drive 3,
// then the System page's own storage send.
void ChooseModeEntryDrive(CQuorelExApp& app, qrplat::WndHandle reply);

// Second generation only: hides the spectrum's text 10 and feeds graph 0 its input again.
void ResetSpectrumInput(CQuorelExApp& app);

}  // namespace qrex::bars
