/*
 * Checks two sites on a worker thread, one after the other, and queues both results on m_Target so
 * that `answer` runs on the GUI thread. Each new Start, and the destructor, first joins the
 * previous worker.
 */
#include "CMapSiteCheck.h"

#include "IDesktopServices.h"

namespace qrex {

CMapSiteCheck::~CMapSiteCheck() { Wait(); }

void CMapSiteCheck::Start(IDesktopServices& desktop, const QString& first, const QString& second, Answer answer) {
    // Assigning to a std::thread that is still joinable calls std::terminate, so any earlier check
    // is joined first.
    Wait();
    // The site strings are copied into the lambda as std::string, but `desktop` is captured by
    // reference and must outlive the check.
    m_Thread = std::thread([this, &desktop, a = first.toStdString(), b = second.toStdString(),
                            answer = std::move(answer)] {
        const bool firstReached = desktop.CheckConnection(a);
        const bool secondReached = desktop.CheckConnection(b);
        m_Target.Enqueue([answer, firstReached, secondReached] { answer(firstReached, secondReached); });
    });
}

void CMapSiteCheck::Wait() {
    if (m_Thread.joinable()) m_Thread.join();
}

}  // namespace qrex
