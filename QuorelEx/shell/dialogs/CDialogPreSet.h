// The preset dialog: a capture set-up of the connected receiver and the window layout,
// kept in a fixed 2048-byte file (.qps), shown before it is applied to a receiver of
// the same model. The frame's "Save" and "Load" commands make one on the stack.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QIODevice;
class QLabel;
class QPushButton;

namespace qrex {

class CQuorelExApp;

class CDialogPreSet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFileSize = 2048;
    static constexpr int kRecordSize = 208;
    static constexpr std::uint32_t kMagic = 0xEAEA0000u;
    static constexpr std::int32_t kVersion = 1;
    static constexpr int kBlockCount = 8;
    // Control ids of the template.
    static constexpr int IDC_APPLY = 1474;
    static constexpr int IDC_WINDOW_LAYOUT = 1482;
    static constexpr int IDC_TEXT_FIRST = 1483;  // port .. AGC speed: 1483..1489
    static constexpr int kTextCount = 7;
    // ShowPreset results.
    enum ShowResult { kShown = 0, kIncompatible = 1, kGen1UnknownMode = 2, kGen1UnknownBw = 3, kGen2UnknownMode = 4 };

    // Left, top, right, bottom and the shown flag of one window.
    struct Block {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0, shown = 0;
    };
    struct Record {
        std::uint32_t magic = 0;
        std::int32_t version = 0;
        std::int32_t mode = 0;
        std::uint32_t catalog = 0;
        std::uint32_t freq = 0;
        std::int32_t range = 0;
        std::int32_t preAmp = 0;
        std::int32_t bw = 0;
        std::int32_t agc = 0;
        std::int32_t agcSpeed = 0;
        std::int32_t systemMode = 0;
        std::uint32_t iqRate = 0;
        Block blocks[kBlockCount];
    };
    using FileBytes = std::array<std::uint8_t, kFileSize>;
    static FileBytes Encode(const Record& record);
    static Record Decode(const std::uint8_t* bytes);

    explicit CDialogPreSet(CQuorelExApp& app, QWidget* parent = nullptr);

    // 1 on success, else 0 after a message box.
    int SaveFile(const QString& path);
    int LoadFile(const QString& path);
    int ShowPreset();
    void ApplyPreset();

    QLabel* Text(int id) const;
    QPushButton* ApplyButton() const { return m_pApply; }
    QCheckBox* LayoutCheck() const { return m_pLayout; }

    Record m_Preset{};
    int m_bWindowLayout = 0;
    // Writes the whole buffer; false on any failure. Tests replace it to make a write fail.
    std::function<bool(QIODevice&, const FileBytes&)> m_fnWrite;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnApply();
    void ApplyFirstGeneration();
    void ApplySecondGeneration();
    void ApplyLayout();
    void Send(std::uint32_t cmd, std::uint32_t value);
    void SetLevelText(int agc, std::int32_t range);
    // The status bar's AGC pane follows the AGC the preset set.
    void ShowAgcPane(int agc);
    void Snapshot();
    void Message(const QString& text);

    CQuorelExApp& m_App;
    QLabel* m_pText[kTextCount] = {};
    QCheckBox* m_pLayout = nullptr;
    QPushButton* m_pApply = nullptr;
    bool m_bShown = false;
};

}  // namespace qrex
