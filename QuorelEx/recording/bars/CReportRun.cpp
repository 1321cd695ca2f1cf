#include "CReportRun.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

#include "CDialogPlayFolderList.h"
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "CReportWriter.h"
#include "IDesktopServices.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"
#include "connection/CDialogWaitMessage.h"

namespace qrex {
namespace {

constexpr qrplat::UINT WM_REPORT_DONE = qrplat::WM_APP + 1;  // to the run's own target
constexpr int kKeyModeReport = 1;
const QString kSelectPlayFile = QStringLiteral("Select Play File.");
const QString kCreateFail = QStringLiteral("Excel File Create Fail");
const QString kFilter = QStringLiteral("Excel file (*.xlsx)");
const QString kSuffix = QStringLiteral("xlsx");

}  // namespace

CReportRun::CReportRun(CQuorelExApp& app, CMainFrame& frame) : m_App(app), m_Frame(frame) {
    m_pTarget = std::make_unique<CQtMessageTarget>();
    m_pTarget->On(WM_REPORT_DONE, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnDone();
        return 0;
    });
}

CReportRun::~CReportRun() {
    if (m_Worker.joinable()) {
        m_Frame.m_bReportIdle = 1;  // the rows stop; the workbook is still saved
        m_Worker.join();
    }
}

ReportInput CReportRun::TakeInput() const {
    ReportInput in;
    if (m_pFolders == nullptr) return in;
    const CDialogPlayFolderList& f = *m_pFolders;
    in.name = f.m_strChosenName;
    in.sizeMB = f.m_nChosenSizeMB;
    in.bwType = f.m_nChosenBWType;
    in.iqRate = f.m_nChosenIQRate;
    in.freq = f.m_nChosenFreq;
    in.duration = f.m_nChosenDuration;
    const auto power = m_App.Link().CopyPowerLog();
    const auto gps = m_App.Link().CopyGpsLog();
    const std::size_t rows = std::min<std::size_t>({in.duration, power.size(), gps.size()});
    in.seconds.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        // Entry i holds second i + 1 once that second's line came; an empty one is no value.
        in.seconds[i] = {qr::HoldsSecond(power[i], i + 1), power[i].Power, qr::HoldsSecond(gps[i], i + 1),
                         gps[i].Longitude, gps[i].Latitude, gps[i].SpeedKmh};
    }
    return in;
}

bool CReportRun::Start() {
    if (m_Worker.joinable() || m_pFolders == nullptr) return false;
    const QDateTime now = m_fnNow();
    const QString stamp = GetTimeStampText(now);
    if (m_App.m_bGraphCreated[kPowerGraph] == 0 || m_App.m_bGraphCreated[kGpsGraph] == 0) return false;
    // "None" is what Open Files chooses with nothing checked: no file either.
    const QString chosen = m_pFolders->m_strChosenName;
    if (chosen.isEmpty() || chosen == QLatin1String("None")) {
        m_App.Prompter().MessageBox(kSelectPlayFile, IPrompter::Icon::Warning, IPrompter::Buttons::Ok, &m_Frame);
        return false;
    }
    // While another file's open is on its way the link's logs are that file's, not the
    // chosen one's: the report waits for the receiver's answer, as every other choice does.
    if (m_pFolders->IsOpenWaiting()) {
        m_pFolders->ShowOpenWaiting();
        return false;
    }
    // An existing workbook gets the report as a new sheet and keeps its own: there is
    // nothing to replace, so the dialog asks nothing about it.
    QString path = m_App.Prompter().GetSaveFileName(QString(), QStringLiteral("Report_%1.%2").arg(stamp, kSuffix),
                                                    kFilter, &m_Frame, IPrompter::ExistingFile::AddTo);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kSuffix;
    m_strPath = path;
    ReportInput input = TakeInput();

    CDialogWaitMessage* box = m_Frame.m_dlgWaitMessage;
    box->m_nKeyMode = kKeyModeReport;
    box->SetMessageText(QStringLiteral("Wait...."));
    qrplat::PostMessage(m_Frame.Handle(), WM_WAITBOX_SHOW, 0, 0);
    m_bWritten = false;
    const qrplat::WndHandle frame = m_Frame.Handle();
    const qrplat::WndHandle self = m_pTarget->Handle();
    std::atomic<int>& idle = m_Frame.m_bReportIdle;
    m_Worker = std::thread([this, path, stamp, input = std::move(input), frame, self, &idle] {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_nPauseMs));
        CReportWriter writer;
        m_bWritten = writer.Write(path, stamp, input, [&idle](std::uint32_t) { return idle.load() == 0; });
        qrplat::PostMessage(frame, WM_WAITBOX_CLOSE, 0, 0);
        qrplat::PostMessage(self, WM_REPORT_DONE, 0, 0);
    });
    return true;
}

void CReportRun::OnDone() {
    if (m_Worker.joinable()) m_Worker.join();
    m_Frame.m_dlgWaitMessage->m_nKeyMode = 0;
    m_Frame.m_bReportIdle = 1;
    if (!m_bWritten) {
        m_App.Prompter().MessageBox(kCreateFail, IPrompter::Icon::Warning, IPrompter::Buttons::Ok, &m_Frame);
        return;
    }
    m_App.Desktop().OpenFile(m_strPath.toStdString());
}

}  // namespace qrex
