// The play-time entry: six digit wheels for HH:MM:SS and Apply, which seeks the receiver
// to that time of the chosen file. A hidden modeless window that closing only hides.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QPushButton;

namespace qrex {

class CBitmapSlider;

class CDialogPlayTimeSet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWheels = 6;
    static constexpr int kLimits[kWheels] = {9, 9, 5, 9, 5, 9};

    // `apply` gets the entered time in seconds when Apply is pressed.
    CDialogPlayTimeSet(QWidget* parent, std::function<void(std::uint32_t)> apply);

    void ResetWheels();
    // The entered time in seconds.
    std::uint32_t EnteredSeconds() const;

    // The wheels' notices.
    void OnWheelFocus(int id);
    void OnWheelKillFocus(int id);
    void OnWheelStep(int id, int code);
    void OnApply();

    CBitmapSlider* Wheel(int index) const { return m_Wheels[static_cast<std::size_t>(index)]; }
    QPushButton* ApplyButton() const { return m_pApply; }
    int m_nValue[kWheels] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int IndexOf(int id) const;
    void Show(int index, bool highlighted);
    void MoveFocus(int step);

    std::array<CBitmapSlider*, kWheels> m_Wheels{};
    QPushButton* m_pApply = nullptr;
    std::function<void(std::uint32_t)> m_fnApply;
};

}  // namespace qrex
