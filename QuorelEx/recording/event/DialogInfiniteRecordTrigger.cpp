// The RF-trigger dialog's ring list, its events and its mask and band-power settings.
#include <QCheckBox>
#include <QDebug>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

#include "CComboListCtrl.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrProtocol.h"
#include "event/CDialogInfiniteRecord.h"
#include "event/EventLogText.h"
#include "event/EventRecMessages.h"
#include "settings/CSpinButtons.h"

namespace qrrec {
namespace {

constexpr int kSpectrumGraph = 0;
constexpr std::int32_t kGraphMode2D = 0;
constexpr std::int32_t kGraphModeBandPower = 3;
// Visibility values given to SetMaskLayerVisible: -1 shows the mask layer and 0 hides it.
constexpr std::int32_t kLayerShown = -1;
constexpr std::int32_t kLayerHidden = 0;
constexpr double kHzPerMHz = 1e6;
// Share of the IQ rate allowed as band-power width on second-generation devices. An IQ rate of
// 10,000,000 caps the width at 8,000,000 Hz.
constexpr double kIqRateShare = 0.8;
// Step in dB that ShiftMask moves every finite mask point by per call.
constexpr double kMaskStepDb = 1.0;

}  // namespace

// ------------------------------------------------------------------ ring list

void CDialogInfiniteRecord::ShowRingStatus(const BBRecRing_t& ring) {
    // Only a rebuild or a new mark moves the selection. Other accepted changes just refresh the
    // row texts, so the user's selected row stays.
    const CBBRecRingList::Change_e change = m_Ring.ShowRingStatus(ring);
    if (change == CBBRecRingList::Change_e::Ignored) {
        // No ring has that many units: the report is dropped, the list stays.
        qWarning("RF trigger recording: ring report with %u units ignored", ring.Count);
        return;
    }
    MirrorRows();
    if (change == CBBRecRingList::Change_e::Rebuilt || change == CBBRecRingList::Change_e::Marked) MarkCurrentRow();
}

void CDialogInfiniteRecord::MirrorRows() {
    const std::vector<BBRecRow_t>& rows = m_Ring.Rows();
    // Rows are resized only when the count differs, and a cell's text is set only when it changed,
    // so unchanged cells are left untouched.
    if (m_listRing->rowCount() != static_cast<int>(rows.size())) m_listRing->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const BBRecRow_t& row = rows[static_cast<std::size_t>(r)];
        const QString texts[3] = {QString::fromStdString(row.No), QString::fromStdString(row.File),
                                  QString::fromStdString(row.State)};
        for (int col = 0; col < 3; ++col) {
            QTableWidgetItem* item = m_listRing->item(r, col);
            if (item == nullptr) {
                // Cells are made on first use: centred, enabled and selectable, but not editable.
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                m_listRing->setItem(r, col, item);
            }
            if (item->text() != texts[col]) item->setText(texts[col]);
        }
    }
}

void CDialogInfiniteRecord::MarkCurrentRow() {
    const int row = m_Ring.CurrentRow();
    // The selection is cleared even when there is no current row (negative), so no stale row stays
    // marked.
    m_listRing->setFocus();
    m_listRing->clearSelection();
    if (row < 0) return;
    m_listRing->selectRow(row);
    m_listRing->setCurrentCell(row, 0);
    m_listRing->scrollToItem(m_listRing->item(row, 0));
}

// ------------------------------------------------------------------ events

bool CDialogInfiniteRecord::TryEvent(std::uint32_t type, const double values[3], bool needRecordingRow) {
    qr::CQuorelMFC& link = m_App.Link();
    const BBRecRing_t ring = ReadBBRecRing(*m_App.m_pUpdateCtx);
    // BBRecAcceptEvent weighs the state, the recorded units, the kept units and the in-progress
    // flag. A refusal returns false with nothing sent and nothing marked.
    if (!BBRecAcceptEvent(m_nState, ring.Recorded, m_nKeepUnits, link.GetRFTriggerEventProcessing() != 0)) return false;
    BBRecEventRequest_t request;
    request.Type = type;
    request.FrameTime = m_App.m_pUpdateCtx->FrameTime;
    const std::uint32_t unit = FrameTimeUnit(request.FrameTime);
    // With needRecordingRow, the unit of the current frame time must still read as recording in
    // the list. Both callers in this file pass false.
    if (needRecordingRow && m_Ring.State(unit) != kRowRecording) return false;
    // Without values, all three request values are zero.
    for (int i = 0; i < 3; ++i) request.Value[i] = values != nullptr ? values[i] : 0.0;
    // The in-progress flag is set before the command goes out, so a further TryEvent is refused
    // until the flag is cleared again; ApplyInitialTrigger clears it.
    link.SetRFTriggerEventProcessing(1);
    m_Ring.SetState(unit, kRowEvent);
    MirrorRows();
    const auto bytes = EncodeBBRecEventRequest(request);
    SendCmd(qr::CMD_BBREC_EVENT, bytes.size(), bytes.data());
    return true;
}

void CDialogInfiniteRecord::OnSendEvent() {
    if (TryEvent(BBREC_EVENT_BUTTON, nullptr, false)) {
        m_lblEventStatus->setText(QStringLiteral("Event sent."));
        return;
    }
    // The event is refused as the receiver's own rules want it, but the user is told why.
    const BBRecRing_t ring = ReadBBRecRing(*m_App.m_pUpdateCtx);
    // kBBRecNone is shown as zero recorded units.
    const std::uint32_t recorded = ring.Recorded == kBBRecNone ? 0 : ring.Recorded;
    QString why;
    // The reasons are checked in this order, so the state beats the in-progress flag, which beats
    // the unit count. The count message names m_nKeepUnits + 1, the number needed.
    if (m_nState != BBREC_RECORDING) {
        why = QStringLiteral("Event not sent: the recording is stopping.");
    } else if (m_App.Link().GetRFTriggerEventProcessing() != 0) {
        why = QStringLiteral("Event not sent: the last event is still being saved.");
    } else {
        why = QStringLiteral("Event not sent: %1 of %2 units recorded.").arg(recorded).arg(m_nKeepUnits + 1);
    }
    m_lblEventStatus->setText(why);
}

void CDialogInfiniteRecord::OnEventEnd() {
    const BBRecRing_t ring = ReadBBRecRing(*m_App.m_pUpdateCtx);
    const bool processing = m_App.Link().GetRFTriggerEventProcessing() != 0;
    // A receiver event needs at least m_nKeepUnits + 1 recorded units and no event in progress;
    // otherwise it is dropped with no retry. Example: with 3 kept units, 4 must be recorded.
    if (ring.Recorded == kBBRecNone || ring.Recorded < m_nKeepUnits + 1 || processing) return;
    const std::uint32_t unit = FrameTimeUnit(m_App.m_pUpdateCtx->FrameTime);
    if (m_nState != BBREC_RECORDING || m_Ring.State(unit) != kRowRecording) {
        // Not yet: retry on a timer while recording can still begin or runs, not for ever.
        if (m_nState != BBREC_START_SENT && m_nState != BBREC_RECORDING) return;
        // A retry is armed only when none is pending. It carries the deadline and repeats every
        // kEventRetryMs.
        if (!m_bEventEndPending) {
            m_bEventEndPending = true;
            m_EventEndDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventRetryLimitMs);
            StartTimer(kTimerEventEnd, kEventRetryMs);
        }
        return;
    }
    TryEvent(BBREC_EVENT_RECEIVER, nullptr, false);
}

void CDialogInfiniteRecord::OnTimer(int id) {
    switch (id) {
    case kTimerMaskHit: m_lblMaskHit->clear(); break;
    case kTimerPowerHit: m_lblPowerHit->clear(); break;
    case kTimerInitial: ApplyInitialTrigger(); break;
    case kTimerWidth: ApplyBandPowerBW(); break;
    case kTimerMax: ApplyLimit(m_editMax, true); break;
    case kTimerMin: ApplyLimit(m_editMin, false); break;
    case kTimerEventEnd: {
        // The timer is stopped and the pending flag cleared before OnEventEnd runs again, so a
        // further miss arms a fresh retry with a fresh deadline.
        const bool expired = std::chrono::steady_clock::now() >= m_EventEndDeadline;
        m_bEventEndPending = false;
        m_Timers[kTimerEventEnd]->stop();
        if (!expired) OnEventEnd();
        break;
    }
    default: break;
    }
}

// ------------------------------------------------------------------ mask and band power

void CDialogInfiniteRecord::ApplyInitialTrigger() {
    qr::CQuorelMFC& link = m_App.Link();
    // The width is applied with the record-bandwidth cap, and the field is rewritten only if the
    // value was clamped.
    ApplyWidth(false, false);
    m_chkMask->setChecked(m_nSavedMaskEnb == 1);
    if (m_nSavedMaskEnb == 1) link.SetMaskGraphDVBT8MHz();
    m_chkBWPower->setChecked(m_nSavedBWPowerEnb == 1);
    ShowMask(m_nSavedMaskEnb == 1);
    // The mask width and shift stay editable only when the saved mask is on and no recording is
    // under way.
    m_cmbMaskBW->setEnabled(m_nSavedMaskEnb == 1 && m_nState == BBREC_IDLE);
    m_pMaskShift->setEnabled(m_nSavedMaskEnb == 1 && m_nState == BBREC_IDLE);
    ShowBandPower(m_nSavedBWPowerEnb == 1);
    link.SetRFTriggerMaskEnb(m_nSavedMaskEnb);
    link.SetRFTriggerBWPowerEnb(m_nSavedBWPowerEnb);
    // Clears any event left in progress, so TryEvent can accept events again.
    link.SetRFTriggerEventProcessing(0);
}

void CDialogInfiniteRecord::SetMaskLayer() {
    // Nothing is drawn before the spectrum graph exists.
    if (m_App.m_bGraphCreated[kSpectrumGraph] != 1) return;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // Excluded points are taken off the FFT point count; when none are left, the layer is not set.
    const std::int32_t count = c.Fft.PointCnt - m_App.Link().GetExcludeCnt();
    if (count <= 0) return;
    m_App.Graph().SetMaskLayer(kSpectrumGraph, m_App.Link().GetRFTriggerMaskDataPoint(), count);
}

void CDialogInfiniteRecord::ShowMask(bool show) {
    if (show) {
        m_App.Link().SetMaskGraphDVBT8MHz();
        SetMaskLayer();
    }
    if (m_App.m_bGraphCreated[kSpectrumGraph] == 1) {
        m_App.Graph().SetMaskLayerVisible(kSpectrumGraph, show ? kLayerShown : kLayerHidden);
    }
}

void CDialogInfiniteRecord::ShowBandPower(bool show) {
    // The band-power fields are editable only while band power is shown and before recording runs
    // (idle or start sent).
    const bool editable = m_nState == BBREC_IDLE || m_nState == BBREC_START_SENT;
    if (show) {
        m_App.SetGraphMode(kSpectrumGraph, kGraphModeBandPower);
        m_App.Link().SetBandPowerArea();
        std::int32_t first = 0, last = 0;
        m_App.Link().GetRFTriggerBandPowerPosition(first, last);
        if (m_App.m_bGraphCreated[kSpectrumGraph] == 1) m_App.Graph().SetBandPowerArea(kSpectrumGraph, first, last);
    } else {
        m_App.SetGraphMode(kSpectrumGraph, kGraphMode2D);
    }
    for (QLineEdit* e : {m_editWidth, m_editMax, m_editCurr, m_editMin}) e->setEnabled(show && editable);
}

void CDialogInfiniteRecord::ShiftMask(int delta) {
    qr::CQuorelMFC& link = m_App.Link();
    // A negative delta raises the mask by 1 dB and a positive one lowers it.
    const double step = delta < 0 ? kMaskStepDb : -kMaskStepDb;
    // All kQrMaxPoints slots are walked whatever the current point count. Non-finite points stay
    // as they are.
    for (std::int32_t i = 0; i < qr::kQrMaxPoints; ++i) {
        const double v = link.GetRFTriggerMaskData(i);
        if (std::isfinite(v)) link.SetRFTriggerMaskData(i, v + step);
    }
    SetMaskLayer();
}

void CDialogInfiniteRecord::OnFftReplanned() {
    qr::CQuorelMFC& link = m_App.Link();
    // A mask whose point count no longer matches the new plan is rebuilt through
    // SetMaskGraphDVBT8MHz before it is drawn.
    if (link.GetRFTriggerMaskPointCount() != m_App.m_pCtrlCtx->Fft.PointCnt.load()) link.SetMaskGraphDVBT8MHz();
    if (m_chkMask->isChecked()) SetMaskLayer();
    // The band-power bins lie on the grid of the plan's bins, counted up to its point
    // count: the area set before the plan changed is worked out again for the new one.
    link.SetBandPowerArea();
    if (m_chkBWPower->isChecked() && m_App.m_bGraphCreated[kSpectrumGraph] == 1) {
        std::int32_t first = 0, last = 0;
        link.GetRFTriggerBandPowerPosition(first, last);
        m_App.Graph().SetBandPowerArea(kSpectrumGraph, first, last);
    }
}

std::int32_t CDialogInfiniteRecord::WidthCapHz(bool useIqRate) const {
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    if (useIqRate && m_App.IsSecondGeneration()) {
        // Rounds to the nearest Hz: an IQRate of 10,000,000 gives 10,000,000 × 0.8 + 0.5, cut to
        // 8,000,000.
        return static_cast<std::int32_t>(static_cast<double>(s.IQRate) * kIqRateShare + 0.5);
    }
    // A RecordBW of 1 picks the wide cap; any other value picks the narrow one.
    return s.RecordBW == 1 ? kWidthWideHz : kWidthNarrowHz;
}

void CDialogInfiniteRecord::ApplyWidth(bool useIqRate, bool rewriteAlways) {
    const double mhz = ParseDecimal(m_editWidth->text().toStdString());
    // Clamping before the cast keeps the int32 conversion defined: negative text gives 0 and any
    // huge value at most 2e9. Example: "5.25" gives 5,250,000.5, cut to 5,250,000 Hz.
    const double hz = std::clamp(mhz * kHzPerMHz + 0.5, 0.0, 4.0e9);
    std::int32_t width = static_cast<std::int32_t>(std::min(hz, 2.0e9));
    const std::int32_t cap = WidthCapHz(useIqRate);
    bool changed = false;
    // The cap is applied before the floor, so the floor wins if the cap lies below kWidthFloorHz.
    if (width > cap) {
        width = cap;
        changed = true;
    }
    if (width < kWidthFloorHz) {
        width = kWidthFloorHz;
        changed = true;
    }
    // The field is rewritten when the value was clamped or when asked, in MHz with one decimal;
    // 8,000,000 Hz shows as "8.0".
    if (changed || rewriteAlways) m_editWidth->setText(QString::fromStdString(FormatOneDecimal(width / kHzPerMHz)));
    m_App.Link().SetRFTriggerBandPowerBW(width);
    // SetBandPowerArea works the bins out again from the new width. Callers that draw the area
    // fetch the bins afterwards.
    m_App.Link().SetBandPowerArea();
}

void CDialogInfiniteRecord::ApplyBandPowerBW() {
    // The timer path uses the IQ-rate cap and always rewrites the field, so it shows the value
    // actually applied.
    ApplyWidth(true, true);
    std::int32_t first = 0, last = 0;
    m_App.Link().GetRFTriggerBandPowerPosition(first, last);
    if (m_App.m_bGraphCreated[kSpectrumGraph] == 1) m_App.Graph().SetBandPowerArea(kSpectrumGraph, first, last);
}

void CDialogInfiniteRecord::ApplyLimit(QLineEdit* edit, bool maximum) {
    const double v = ParseDecimal(edit->text().toStdString());
    // The field is normalised to one decimal; text that does not parse becomes 0.0 and is applied
    // as such.
    edit->setText(QString::fromStdString(FormatOneDecimal(v)));
    if (maximum) {
        m_App.Link().SetRFTriggerBWPowerMax(v);
    } else {
        m_App.Link().SetRFTriggerBWPowerMin(v);
    }
}

void CDialogInfiniteRecord::OnStandardSelected(int index) {
    qr::CQuorelMFC& link = m_App.Link();
    // The index is clamped to the known mask types, so the -1 an emptied combo reports becomes 0.
    m_nStandardSel = std::clamp(index, 0, static_cast<int>(qr::MASK_TYPE_DTMB));
    link.SetRFTriggerModulatorMaskType(m_nStandardSel);
    if (m_nStandardSel == qr::MASK_TYPE_DVBT) {
        link.SetRFTriggerModulatorMaskBWType(qr::MASK_BW_8MHZ);
        // DVB-T defaults to 8 MHz. The combo index is one less than the bandwidth type, and
        // OnMaskBWSelected adds the one back.
        m_nMaskBWSel = qr::MASK_BW_8MHZ - 1;
    } else {
        link.SetRFTriggerModulatorMaskBWType(0);
        m_nMaskBWSel = 0;
    }
    FillMaskBWCombo();
    if (m_nStandardSel == qr::MASK_TYPE_DVBT) link.SetMaskGraphDVBT8MHz();
}

void CDialogInfiniteRecord::OnMaskBWSelected(int index) {
    qr::CQuorelMFC& link = m_App.Link();
    m_nMaskBWSel = std::max(index, 0);
    // Standards other than DVB-T always get bandwidth type 0, whatever the combo shows.
    link.SetRFTriggerModulatorMaskBWType(m_nStandardSel == qr::MASK_TYPE_DVBT ? m_nMaskBWSel + 1 : 0);
    link.SetMaskGraphDVBT8MHz();
    SetMaskLayer();
}

}  // namespace qrrec
