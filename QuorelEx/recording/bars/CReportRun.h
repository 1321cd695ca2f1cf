// The spreadsheet report of the chosen play file. The checks, the file dialog and the
// boxes run on the GUI thread; the worker writes the workbook from copies of the chosen
// file's values and of the play logs taken before it starts (opening another file
// reallocates the logs), while the wait box lets the user stop the rows.
#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/WindowMessages.h"
#include "ReportCells.h"

namespace qrex {

class CDialogPlayFolderList;
class CMainFrame;
class CQtMessageTarget;
class CQuorelExApp;

class CReportRun {
public:
    static constexpr int kPowerGraph = 1;
    static constexpr int kGpsGraph = 2;
    static constexpr int kWaitBoxPauseMs = 200;  // the box is up before the rows start

    CReportRun(CQuorelExApp& app, CMainFrame& frame);
    ~CReportRun();
    CReportRun(const CReportRun&) = delete;
    CReportRun& operator=(const CReportRun&) = delete;

    void SetPlayFolderList(CDialogPlayFolderList* folders) { m_pFolders = folders; }
    // True when the worker was started; false when a check or the file dialog ended it
    // (or a worker still runs).
    bool Start();
    bool Running() const { return m_Worker.joinable(); }

    // The input a report of the chosen file gets now (the logs bounded by the duration).
    ReportInput TakeInput() const;

    // The time the default name and the sheet are stamped with; tests fix it.
    std::function<QDateTime()> m_fnNow = [] { return QDateTime::currentDateTime(); };
    int m_nPauseMs = kWaitBoxPauseMs;

private:
    void OnDone();

    CQuorelExApp& m_App;
    CMainFrame& m_Frame;
    CDialogPlayFolderList* m_pFolders = nullptr;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    std::thread m_Worker;
    QString m_strPath;
    std::atomic<bool> m_bWritten{false};
};

}  // namespace qrex
