// The record bar: starts and stops manual recordings on the receiver, names the record
// file, answers the receiver's file-exists reply and shows the elapsed recording time.
// It also holds the capture-mode entries that push the stored capture settings.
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

class QLabel;
class QLineEdit;

namespace qrex {

class CBitmapSlider;
class CKbcButton;
class CQtMessageTarget;
class CQuorelExApp;

class CDumpRecordBar : public QWidget {
    Q_OBJECT
public:
    // A name with its ".qpj" fits the receiver's 96 characters whole.
    static constexpr int kNameMaxChars = 92;
    static constexpr int kRecordNameMax = 96;
    static constexpr int kWheelCount = 5;

    CDumpRecordBar(CQuorelExApp& app, QWidget* parent);
    ~CDumpRecordBar() override;

    qrplat::WndHandle Handle() const;
    void SetPlayFolderList(CDialogPlayFolderList* dialog) { m_pPlayFolderList = dialog; }

    void LoadButtonImages();
    void SetIdleState();
    // The idle look, or the recording look while the receiver records.
    void ShowReceiverState();
    void ResetButtons();
    void SetElapsedTime(std::uint32_t seconds);
    // 1 when a name was sent, 0 for none.
    int SendRecordName();
    void EnterRecordMode();
    void EnterRecordMode2();
    void SetDiskSizes(std::uint32_t totalGB, std::uint32_t freeGB);

    // Button commands.
    void OnRecord();
    void OnStop();

    // Link messages (also reachable through the bar's window handle).
    qrplat::LRESULT OnRecordNameReply(qrplat::WPARAM reply, qrplat::LPARAM text);
    qrplat::LRESULT OnRecordState(qrplat::WPARAM state);
    qrplat::LRESULT OnRecordLimit(qrplat::WPARAM limit);

    // The controls, for the pane and for tests.
    CKbcButton* Button(int id) const;
    QLineEdit* NameEdit() const { return m_editName; }
    CBitmapSlider* Wheel(int index) const { return m_Wheels[static_cast<std::size_t>(index)]; }
    CBitmapSlider* Slider() const { return m_pSlider; }
    QLabel* DiskTotal() const { return m_pDiskTotal; }
    QLabel* DiskFree() const { return m_pDiskFree; }

    QString m_strImageFolder;
    QString m_strRecordName;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetButtonDisabled(CKbcButton* button, bool disabled);
    void UpdateData(bool fromControls);
    bool ReceiverRecords() const;
    void ShowRecordingLook();
    void SendStart();
    void StoreAndSend(int slot, std::uint32_t cmd, std::uint32_t value, std::size_t bytes = 4);

    CQuorelExApp& m_App;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    QPointer<CDialogPlayFolderList> m_pPlayFolderList;
    std::array<CKbcButton*, 4> m_Buttons{};  // 1119..1122
    QLineEdit* m_editName = nullptr;
    CBitmapSlider* m_pSlider = nullptr;
    std::array<CBitmapSlider*, kWheelCount> m_Wheels{};
    QLabel* m_pDiskTotal = nullptr;
    QLabel* m_pDiskFree = nullptr;
    QImage m_bmpBackground;
};

}  // namespace qrex
