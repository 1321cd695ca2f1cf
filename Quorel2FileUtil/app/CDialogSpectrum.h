// The spectrum preview: the first FFT frame of one pair's IQ file, drawn by graph 0 of
// the graph library over the whole dialog.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "Quorel2FileUtil/QrProjectInfo.h"
#include "Quorel2FileUtil/QrSpectrumPreview.h"

class CFileUtilGraphBinding;
namespace qrex {
class IPrompter;
}

class CDialogSpectrum : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kDesignFile = "FileUtilSpectrum.dgd";
    static constexpr std::int32_t kGraph = 0;
    static constexpr std::int32_t kLayer = 0;
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 460;
    static constexpr int kSetupDelayMs = 1;     // timer 1, once
    static constexpr int kRenderPeriodMs = 100;  // timer 2

    // `spectrum` holds the frame's N values, lowest frequency first.
    CDialogSpectrum(const CFileUtilGraphBinding& graph, qrex::IPrompter& prompter, const qr::QrProjectInfo_t& project,
                    const QString& iqFileName, const double* spectrum, std::int32_t n, QWidget* parent = nullptr);
    ~CDialogSpectrum() override;

    // Creates the graph and loads its design; false (after its message) when the
    // dialog stays empty.
    bool OnInitDialog();
    void SetupAxes(std::uint32_t center, std::int32_t rateClass, std::int32_t n);
    void OnSpectrumData();
    void OnDestroy();

    bool IsGraphCreated() const { return m_bGraphCreated; }
    std::int32_t m_nTrimCount = 0;

signals:
    // Posted to itself once the axes are set.
    void SpectrumReady();

private:
    void OnTimer1();
    void OnTimer2();

    const CFileUtilGraphBinding& m_Graph;
    qrex::IPrompter& m_Prompter;
    std::uint32_t m_nCenterFreq;
    std::int32_t m_nRateClass;
    std::uint32_t m_nIQRate;
    QString m_strIQFileName;
    std::vector<double> m_dSpectrum;
    std::int32_t m_nPointCount;
    bool m_bGraphCreated = false;
    QTimer m_Timer1;
    QTimer m_Timer2;
};
