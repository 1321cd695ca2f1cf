// What every page of the settings dialog shares: its window handle (the reply window
// of the commands it sends), the one-shot send timers kept by id, the key rules
// (Enter acts only where the page says so, Escape never reaches the dialog), the
// wheel that acts on the focused edit only, and the spectrum snapshot.
#pragma once

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>

#include "QuorelMFC/CQuorelMFC.h"
#include "platform/WindowMessages.h"

class QTimer;

namespace qrex {

class CQtMessageTarget;
class CQuorelExApp;

// A choice the page sends: what the control shows and what was last loaded or sent.
struct SettingValuePair {
    int pending = 0;
    int applied = 0;

    void Set(int value) { pending = applied = value; }
    bool Changed() const { return pending != applied; }
};

class CSettingPage : public QWidget {
    Q_OBJECT
public:
    // Repeated edits within this time produce one send.
    static constexpr int kSendDelayMs = 300;

    explicit CSettingPage(CQuorelExApp& app, QWidget* parent = nullptr);
    ~CSettingPage() override;

    qrplat::WndHandle Handle() const;

    // The page's part in the dialog's reload, Ok/Apply, Cancel and mode enabling.
    virtual void ReloadPage() {}
    virtual void ApplyPage() {}
    virtual void RevertPage() {}
    virtual void EnableControls(int enable) { (void)enable; }

    // Send timers: arming an armed timer restarts it; each fires once.
    void SetTimer(int id, int delayMs = kSendDelayMs);
    void KillTimer(int id);
    bool IsTimerArmed(int id) const;
    bool AnyTimerArmed() const;
    // Runs a timer's handler at once, as its expiry would (tests use it).
    void FireTimer(int id);

protected:
    // A timer expired; it has already been killed.
    virtual void OnTimer(int id) { (void)id; }
    // Enter with the focus in `focus`: true when the page acted on it or swallows it.
    virtual bool OnEnterKey(QWidget* focus) {
        (void)focus;
        return false;
    }
    // One wheel step (+1 away from the user) over the focused widget: true when the
    // page stepped it.
    virtual bool OnWheelStep(QWidget* focus, int direction) {
        (void)focus;
        (void)direction;
        return false;
    }
    // Puts the key and wheel rules on every widget of the page; called once built.
    void WatchChildren();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The spectrum view's copy of the status record, when the view exists.
    void SpectrumSnapshot();
    void PostResetSpectrumAxis();
    // Send-and-store with this page as the reply window.
    unsigned SendAndPersist(std::uint32_t cmd, std::size_t length, const void* data);
    // A command sent without storing, with this page as the reply window.
    unsigned AddCmd(std::uint32_t cmd, std::size_t length, const void* data);
    unsigned SendAndPersist32(std::uint32_t cmd, std::uint32_t value);
    unsigned AddCmd32(std::uint32_t cmd, std::uint32_t value);
    // The live status record: a copy to read, one field to write, both under the
    // record's lock (the processing thread replaces the record whole).
    qr::DeviceStatus_t Status() const;
    template <class Field>
    void SetStatusField(Field qr::DeviceStatus_t::*field, std::type_identity_t<Field> value) {
        Link().SetDevStatusField(field, value);
    }
    qr::CQuorelMFC& Link() const;
    // The page's message map: replies of the commands it sends come here.
    CQtMessageTarget& MessageTarget() const { return *m_pTarget; }
    // A status pane of the main frame, when the frame stands.
    void SetStatusPane(int pane, int value);

    CQuorelExApp& m_App;

private:
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    std::map<int, QTimer*> m_Timers;
};

}  // namespace qrex
