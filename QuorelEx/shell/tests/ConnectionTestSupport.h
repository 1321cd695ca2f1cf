// Shared pieces of the connection tests that run against receiver stand-ins.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>

#include "QuorelMFC/LinkConfig.h"
#include "StandInLink.h"
#include "connection/CDialogQuorelIP.h"
#include "connection/CQuorelIPList.h"
#include "receiversim/CReceiverSim.h"
#include "receiversim/SimOptions.h"

namespace qrtest {

// Discovery on loopback: each stand-in's address twice, the second copy standing for
// the broadcast a receiver on a real network also answers.
inline qr::LinkConfig TwiceAskedConfig() {
    qr::LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {"127.0.0.2", "127.0.0.3", "127.0.0.2", "127.0.0.3"};
    return config;
}

inline qrsim::SimOptions StandIn(const char* address, const char* name, std::uint32_t model) {
    qrsim::SimOptions o;
    o.bindAddress = address;
    o.deviceName = name;
    o.productCatalog = model;
    o.echoIntervalSeconds = 0;
    o.fps = 2;  // a few frames: the views have something, the test stays light
    return o;
}

// How many times the stand-in heard the command.
inline int Count(const qrsim::CReceiverSim& sim, std::uint32_t cmd) {
    int n = 0;
    for (const auto& e : sim.Journal()) n += e.cmd == cmd ? 1 : 0;
    return n;
}

// Runs the event loop until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kStandInSettleMs) {
    return PumpUntil(condition, timeoutMs);
}

// What the user does in the next discovery dialog, from inside its modal loop: once
// `address` is listed, a click on its row, then a click on Connect.
class DiscoveryChoice {
public:
    explicit DiscoveryChoice(QString address) : m_Address(std::move(address)) {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Step(); });
        m_Timer.start(kTickMs);
    }
    // True once Connect was pressed.
    bool Done() const { return m_nStep == kPressed; }

private:
    static constexpr int kTickMs = 50;
    static constexpr int kRowClickX = 100;  // right of the check box
    enum { kWaiting, kChecked, kPressed };

    void Step() {
        auto* dialog = qobject_cast<qrex::CDialogQuorelIP*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        qrex::CQuorelIPList* list = dialog->List();
        if (m_nStep == kWaiting) {
            for (int row = 0; row < list->RowCount(); ++row) {
                if (list->topLevelItem(row)->text(0) != m_Address) continue;
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(kRowClickX, list->RowRect(row).center().y()));
                m_nStep = kChecked;
                return;
            }
        } else if (m_nStep == kChecked && dialog->ConnectButton()->isEnabled()) {
            m_nStep = kPressed;
            m_Timer.stop();
            QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
        }
    }

    QString m_Address;
    QTimer m_Timer;
    int m_nStep = kWaiting;
};

}  // namespace qrtest
