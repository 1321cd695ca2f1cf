// The main frame's "Recording Scheduler" command: the scheduler runs modally over the
// frame, on the real clock, driving the record bar of the frame's control-bar pane.
#pragma once

namespace qrex {

class CMainFrame;
class CQuorelExApp;

void RunRecordScheduler(CQuorelExApp& app, CMainFrame& frame);

}  // namespace qrex
