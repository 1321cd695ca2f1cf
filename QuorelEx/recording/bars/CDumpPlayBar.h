// The play bar: opens the play-folder dialog, starts, pauses, resumes and stops playback
// on the receiver, steps through the play list, seeks by slider or by the play-time
// entry, sets the play rate and shows total time and position on digit wheels. It also
// holds the play-mode entries that push the stored play settings.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

#include "CDialogPlayFolderList.h"
#include "platform/WindowMessages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace qrex {

class CBitmapSlider;
class CDialogPlayTimeSet;
class CKbcButton;
class CQtMessageTarget;
class CQuorelExApp;

class CDumpPlayBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWheelsPerClock = 6;
    static constexpr int kWhichPosition = 0;
    static constexpr int kWhichTotal = 1;
    static constexpr int kTimerRate = 2;
    static constexpr int kRateDelayMs = 300;
    static constexpr int kFileStepWaitMs = 500;
    static constexpr std::uint64_t kSamplesPerMB = 262'144;  // 4-byte samples
    static constexpr std::uint32_t kGen1RateMin = 4'687'502;
    static constexpr std::uint32_t kGen1RateMax = 30'000'000;

    CDumpPlayBar(CQuorelExApp& app, QWidget* parent);
    ~CDumpPlayBar() override;

    qrplat::WndHandle Handle() const;
    void SetPlayFolderList(CDialogPlayFolderList* dialog);

    void LoadButtonImages();
    void SetNoFileState();
    void SetPlayFile();
    void SetTimeDigits(int which, std::uint32_t seconds);
    void OnPlayStopped();
    void ResetAll();
    void EnterPlayMode();
    void EnterPlayMode2();
    void SetDiskSizes(std::uint32_t totalGB, std::uint32_t freeGB);

    // Button commands.
    void OnOpen();
    void OnPlay();
    void OnStop();
    void OnPrev();
    void OnNext();
    void OnContinuous();
    void OnTimeSet();
    // The receiver ended a file while the play list goes on: Next, unless the user
    // clicked Stop since the last Play (the end was already on its way then) or the bar
    // is already moving on.
    void OnPlayListFileEnd();
    // The link has the stepped-to file's log in: that file starts once it is loaded,
    // unless a Stop ended the step meanwhile.
    void OnPlayListAutoStart();
    // Ends a step to another file without opening or starting anything more (the link
    // went, another mode, a reset).
    void CancelFileStep();
    // The receiver did not open the file asked for: a step to it ends at once, and the
    // bar goes on with the file it holds.
    void OnFileOpenNotConfirmed();
    // Play on and Stop off for a loaded file, unless a step still waits to start it.
    void ShowFileLoadedButtons();
    // The play list was emptied or replaced: Prev and Next follow it.
    void OnPlayListChanged();
    // Apply of the play-time entry.
    void SeekTo(std::uint32_t seconds);

    // Slider notices and link messages.
    void OnSliderPosChanging(int id, int position);
    void OnSliderPosChanged(int id, int position);
    qrplat::LRESULT OnPlayPosition(qrplat::WPARAM reply);
    qrplat::LRESULT OnPlayRateChanged(qrplat::WPARAM which);

    // The rate edit: Enter confirms (clamped), the delay or leaving the edit applies.
    void ConfirmPlayRate();
    void ApplyPlayRate();
    // The rate the edit gives, in Hz, clamped to what the receiver takes.
    std::uint32_t RateOfText() const;

    // The controls, for the pane and for tests.
    CKbcButton* Button(int id) const;
    bool IsButtonEnabled(int id) const;
    QLineEdit* FileEdit() const { return m_editFile; }
    QLineEdit* RateEdit() const { return m_editRate; }
    QCheckBox* ContinuousBox() const { return m_pContinuous; }
    CBitmapSlider* Slider() const { return m_pSlider; }
    CBitmapSlider* TotalWheel(int i) const { return m_TotalWheels[static_cast<std::size_t>(i)]; }
    CBitmapSlider* PositionWheel(int i) const { return m_PositionWheels[static_cast<std::size_t>(i)]; }
    CDialogPlayTimeSet* TimeSetDialog() const { return m_pDlgTimeSet; }
    QLabel* DiskTotal() const { return m_pDiskTotal; }
    QLabel* DiskFree() const { return m_pDiskFree; }
    bool IsRateTimerRunning() const;
    // A step to another file is under way (its stop sent, the file not yet started).
    bool IsSteppingFile() const { return m_eStep != Step::None; }

    QString m_strImageFolder;
    QString m_strPlayFile;
    QString m_strPlayRate;
    std::uint64_t m_nSizeMB = 0;
    std::uint32_t m_nFreq = 0;
    std::uint32_t m_nBWType = 0;
    std::uint32_t m_nIQRate = 0;
    std::uint32_t m_nTotalSec = 0;
    std::uint32_t m_nPositionSec = 0;
    std::uint32_t m_nSpare[2] = {};

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetButtonDisabled(int id, bool disabled);
    void UpdateData(bool fromControls);
    void SetSlider(std::uint32_t maximum, std::uint32_t position);
    void StepFile(qrplat::UINT message);
    // Whether a step may ask for another file now; if not, why is shown.
    bool CanOpenAnotherFile();
    void OnFileStepTimer();
    void StartSteppedFile();
    void EndFileStep();
    void ShowStepButtons();
    void ShowPlayListButtons();
    void SendSeek(std::uint32_t seconds);
    std::uint32_t ReadRate(bool clamp) const;

    CQuorelExApp& m_App;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    QPointer<CDialogPlayFolderList> m_pPlayFolderList;
    std::array<CKbcButton*, 6> m_Buttons{};  // 1169..1173, 1539
    QLineEdit* m_editFile = nullptr;
    QLineEdit* m_editRate = nullptr;
    QCheckBox* m_pContinuous = nullptr;
    CBitmapSlider* m_pSlider = nullptr;
    std::array<CBitmapSlider*, kWheelsPerClock> m_TotalWheels{};
    std::array<CBitmapSlider*, kWheelsPerClock> m_PositionWheels{};
    QLabel* m_pDiskTotal = nullptr;
    QLabel* m_pDiskFree = nullptr;
    QTimer* m_pRateTimer = nullptr;
    CDialogPlayTimeSet* m_pDlgTimeSet = nullptr;
    QImage m_bmpBackground;
    bool m_bStopClicked = false;  // Stop since the last Play: no file starts by itself

    // A step to the previous or next file: the stop has gone out and the file change
    // waits for its timer (Waiting); then, when the file played on, the new file is
    // opened and waits to be started (Starting). Only Stop is live meanwhile.
    enum class Step { None, Waiting, Starting };
    Step m_eStep = Step::None;
    qrplat::UINT m_nStepMessage = 0;
    bool m_bStepStarts = false;      // the stepped-to file starts by itself
    bool m_bSteppedLoaded = false;   // it is on the bar
    bool m_bAutoStartDue = false;    // the link said its log is in
    QTimer* m_pStepTimer = nullptr;  // a child: it goes with the bar
};

}  // namespace qrex
