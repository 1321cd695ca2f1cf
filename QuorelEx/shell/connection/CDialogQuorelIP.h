// "Quorel IP List": finds the receivers on the network for 3.5 seconds, lists one row
// per answering receiver with its versions, and on Connect checks that the chosen one
// is recent enough before handing its address back to the caller.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/WindowMessages.h"

class QPushButton;
class QTimer;

namespace qr {
class CQuorelMFC;
struct DeviceStatus_t;
}  // namespace qr

namespace qrex {

class CQtMessageTarget;
class CQuorelIPList;
class IPrompter;

class CDialogQuorelIP : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 339;
    static constexpr int kIdIPUpdate = 1045;
    static constexpr int kIdConnect = 1046;
    static constexpr qrplat::UINT WM_IPLIST_CHECK_CHANGED = qrplat::WM_USER + 1036;
    static constexpr int kTimerDiscoveryEnd = 0;
    static constexpr int kTimerBroadcast = 1;
    static constexpr int kDiscoveryMs = 3500;
    static constexpr int kBroadcastDelayMs = 1;
    static constexpr int kCheckBoxWidth = 25;  // clicks to its right toggle a row's check

    enum Column { ColIP, ColDescription, ColState, ColSwVer, ColHwVer, ColPumpVer, ColDspVer, ColCount };

    CDialogQuorelIP(qr::CQuorelMFC& link, IPrompter& prompter, QWidget* parent = nullptr);
    // Closes the discovery receiver if it still runs.
    ~CDialogQuorelIP() override;

    // Command handlers, as the buttons and Enter run them.
    void OnIPUpdate();
    void OnConnectButton();
    void OnTimer(int id);
    bool IsTimerRunning(int id) const;
    // One discovery record, as the link delivers it.
    void OnDiscoveryReply(const qr::DeviceStatus_t& status);
    void OnListClick(int row, int x, bool onBox);
    void OnListDoubleClick(int row);

    CQuorelIPList* List() const { return m_listIP; }
    QPushButton* UpdateButton() const { return m_pUpdate; }
    QPushButton* ConnectButton() const { return m_pConnect; }
    qrplat::WndHandle Handle() const;

    void done(int result) override;

    int m_nSelected = -1;
    int m_nCount = 0;
    QString m_strSelectedIP;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void StartTimer(int id, int ms);
    void OnCheckChanged();
    int FirstCheckedRow() const;
    void CloseDiscovery();

    qr::CQuorelMFC& m_Link;
    IPrompter& m_Prompter;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    CQuorelIPList* m_listIP = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pConnect = nullptr;
    std::map<int, QTimer*> m_Timers;
};

}  // namespace qrex
