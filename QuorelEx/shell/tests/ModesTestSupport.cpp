/*
 * Adds the main frame's capture-and-play control bar to the settings fixture, plus helpers that
 * read commands sent since the mark, read stored settings and load presets. StartWithBars sets the
 * bar factory in beforeInit, so the factory is in place when StartConnected starts the
 * application.
 */
#include "ModesTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CMainFrame.h"
#include "dialogs/CDialogPreSet.h"

namespace qrtest {

using namespace std::chrono_literals;

void ModesFixture::SetUp() {
    SettingsFixture::SetUp();
    // Nothing from an earlier full-band entry is restored.
    qrex::g_nSavedResBW = 4;
    qrex::g_nSavedResBW2 = 4;
}

void ModesFixture::StartWithBars(std::uint32_t productCatalog, const qr::DeviceStatus_t* status) {
    // beforeInit runs after the application object is built and before InitInstance, so the
    // factory is set before the application initialises.
    beforeInit = [](qrex::CQuorelExApp& a) {
        a.m_fnCreateControlBar = qrex::CPaneDialogCaptuePlayCtrlBar::Factory(a);
    };
    StartConnected(productCatalog, status);
    // What the connect handling sent is in before a test starts counting.
    SettleSends();
    MarkJournal();
}

std::vector<qrsim::SimJournalEntry> ModesFixture::SettledSent() {
    SettleSends();
    return Sent();
}

qrsim::SimJournalEntry ModesFixture::First(std::uint32_t cmd) {
    for (const auto& e : Sent()) {
        if (e.cmd == cmd) return e;
    }
    ADD_FAILURE() << "command " << cmd << " never arrived";
    return {};
}

int ModesFixture::Stored(const char* key, int fallback) {
    return static_cast<int>(app->Profile().GetProfileInt(app->ReceiverSection(), QString::fromLatin1(key),
                                                         static_cast<std::uint32_t>(fallback)));
}

void ModesFixture::LoadAndApplyPreset(const QString& path, bool layout) {
    prompter.fileAnswers.push_back(path);
    // The file answer and this zero-delay timer are both queued before OnPresetLoad is called. The
    // timer can fire only from an event loop that runs during that call, and it then clicks Apply
    // on each visible preset dialog.
    QTimer::singleShot(0, [layout] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<qrex::CDialogPreSet*>(w);
            if (d == nullptr || !d->isVisible()) continue;
            d->LayoutCheck()->setChecked(layout);
            d->ApplyButton()->click();
        }
    });
    frame->OnPresetLoad();
}

bool ModesFixture::WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds returns at once without running any events.
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        Pump(5ms);
    }
    return true;
}

}  // namespace qrtest
