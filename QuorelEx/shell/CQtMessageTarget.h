// The Qt side of the window-message layer: a window handle whose messages run on the
// thread of a QObject (the GUI thread for every window of QuorelEx).
//
// Posted and sent messages travel as a custom QEvent to this object and are handled
// there in the order they came, like the message loop of a window. The handler looks
// the message number up in a table filled with On(), the way an MFC message map
// dispatches; a number without an entry gives 0.
#pragma once

#include <QObject>

#include <functional>
#include <unordered_map>

#include "platform/MessageRouter.h"
#include "platform/MessageTarget.h"

namespace qrex {

class CQtMessageTarget : public QObject, public qrplat::MessageTarget {
    Q_OBJECT
public:
    using Handler = std::function<qrplat::LRESULT(qrplat::WPARAM, qrplat::LPARAM)>;

    explicit CQtMessageTarget(QObject* parent = nullptr,
                              qrplat::MessageRouter& router = qrplat::MessageRouter::Instance());
    // Leaves the router first: senders still waiting are released with 0 and queued
    // messages are dropped.
    ~CQtMessageTarget() override;
    CQtMessageTarget(const CQtMessageTarget&) = delete;
    CQtMessageTarget& operator=(const CQtMessageTarget&) = delete;

    qrplat::WndHandle Handle() const { return m_hWnd; }
    // One entry of the message map; a later entry for the same number replaces it.
    void On(qrplat::UINT msg, Handler handler);
    bool Handles(qrplat::UINT msg) const { return m_Map.contains(msg); }

    qrplat::LRESULT HandleMessage(qrplat::UINT msg, qrplat::WPARAM wParam, qrplat::LPARAM lParam) override;
    void Enqueue(std::function<void()> job) override;
    bool IsTargetThread() const override;

protected:
    bool event(QEvent* e) override;

private:
    qrplat::MessageRouter& m_Router;
    qrplat::WndHandle m_hWnd = qrplat::kNullWnd;
    std::unordered_map<qrplat::UINT, Handler> m_Map;
};

}  // namespace qrex
