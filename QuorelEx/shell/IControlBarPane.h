// What the main frame asks of the control-bar pane at the bottom of its window: the
// record and play bars and the play list behind them. The recording side fills it
// (the frame never depends on it); without a pane the frame's calls do nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/WindowMessages.h"

class QWidget;

namespace qrex {

class CMainFrame;

class IControlBarPane {
public:
    virtual ~IControlBarPane() = default;

    // The pane's window, placed in the frame's bottom dock.
    virtual QWidget* Widget() = 0;

    // Which bar shows; a bar is enabled only while the link is connected.
    virtual void ShowRecordBar() = 0;
    virtual void ShowRecordBarDisabled() = 0;
    virtual void ShowPlayBar() = 0;

    // The mode switches' settings pushes, by generation.
    virtual void EnterRecordMode(bool secondGeneration) = 0;
    virtual void EnterPlayMode(bool secondGeneration) = 0;

    // The record bar shows the receiver's run state again: the recording look while it
    // records, else the idle look.
    virtual void ShowRecordState() {}

    // Entering capture or full band: the play-folder dialog and the play-time entry go.
    virtual void HidePlayDialogs() {}

    // A receiver connected: both bar windows may take input again, whatever mode follows.
    virtual void EnableBars() = 0;
    // Link lost or disconnected: both bars back to their idle look, the play list gone.
    virtual void ResetBars() = 0;
    // The receiver's drive changed: the play list and the play bar start over.
    virtual void StorageChanged() = 0;
    // Seconds of the running recording (capture) or the play position (play; 0 while
    // no file is loaded).
    virtual void SetElapsedTime(std::uint32_t seconds) = 0;
    virtual void SetPlayPosition(std::uint32_t seconds) = 0;
    // Whether the play bar holds a file, and so shows a play position.
    virtual bool PlayFileLoaded() { return false; }
    // Playback stopped on the receiver.
    virtual void PlayStopped() = 0;
    // The link asks for the next file (end of file; not after the user's Stop) or for
    // Play (a file opened to go on).
    virtual void PressNext() = 0;
    virtual void PressPlay() = 0;
    // Total and free gigabytes of the record drive, for the bar of the current mode.
    virtual void SetDiskSizes(std::uint32_t totalGB, std::uint32_t freeGB, bool playMode) = 0;
    // The play-folder dialog chose a file (or "None"); Prev and Next of the play list.
    virtual void PlayFileSelected() = 0;
    virtual void PlayPrevFile() = 0;
    virtual void PlayNextFile() = 0;
    // A receiver's error report (the frame shows it): it may be the refusal of a play
    // file the play-folder dialog asked for.
    virtual void DeviceError(std::uint32_t /*code*/) {}

    // The play-folder dialog in its backup role; false without one.
    virtual bool ShowBackupFolders() { return false; }
    // Starts the spreadsheet report of the chosen play file: the checks, the file
    // dialog, then the worker. False when nothing was started (the frame is idle again).
    virtual bool StartReport() { return false; }
    // The play bar for seeks made on the power and GPS graphs: its window (for the
    // receiver's reply), the play file's length in seconds, and the position it shows
    // (slider and position digits).
    virtual qrplat::WndHandle PlayBarHandle() = 0;
    virtual std::uint32_t PlayTotalSeconds() = 0;
    virtual void ShowPlaySeek(std::uint32_t seconds) = 0;
};

// Made by the frame while it builds its window; null keeps the empty pane.
using ControlBarPaneFactory = std::function<IControlBarPane*(CMainFrame& frame)>;

}  // namespace qrex
