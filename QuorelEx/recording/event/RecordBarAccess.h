// What the recording dialogs ask of the record bar while they record: its looks, its
// record name and its window handle. Nothing happens without a record bar.
#pragma once

#include <QString>

#include "platform/WindowMessages.h"

namespace qrex {
class CDumpRecordBar;
class CQuorelExApp;
}  // namespace qrex

namespace qrrec {

qrex::CDumpRecordBar* RecordBarOf(qrex::CQuorelExApp& app);
// Stop enabled, Record disabled, name read-only.
void ShowRecordBarRecording(qrex::CQuorelExApp& app);
// Stop disabled, Record enabled, name writable.
void ShowRecordBarIdle(qrex::CQuorelExApp& app);
void SetRecordBarName(qrex::CQuorelExApp& app, const QString& name);
qrplat::WndHandle RecordBarHandle(qrex::CQuorelExApp& app);

}  // namespace qrrec
