// The Graph page of the settings dialog: the eleven drawing colours of each of the
// four graph kinds (spectrum, power, GPS, I/Q). A pick shows on the live graphs at
// once; Apply stores it, Cancel takes the graphs back to the applied colours.
#pragma once

#include <cstdint>

#include "SettingKeys.h"
#include "settings/CSettingPage.h"

class QPushButton;

namespace qrex {

class CMyButtonColor;

class CDialogSetting_Graph : public CSettingPage {
    Q_OBJECT
public:
    static constexpr int kGraphs = kColorPages;
    static constexpr int kRoles = kColorRoles;
    enum Graph { kSpectrum = 0, kPower = 1, kGps = 2, kIQ = 3 };
    // The two text roles hold a COLORREF; every other role 0xAARRGGBB.
    static constexpr int kRoleText = 3;
    static constexpr int kRoleTextFocus = 4;

    using ColorPage = std::uint32_t[kColorRoles];

    explicit CDialogSetting_Graph(CQuorelExApp& app, QWidget* parent = nullptr);

    void ReloadPage() override;
    virtual void ApplyGraph(int graph);
    virtual void RevertGraph(int graph);
    void PreviewGraph(int graph);
    void PickColor(int graph, int role);
    // A graph's "Default" button.
    void OnDefault(int graph);

    // The COLORREF a button shows for a stored word of a role, and the stored word a
    // picked COLORREF makes (keeping the alpha of `applied`).
    static std::uint32_t ButtonColor(int role, std::uint32_t word);
    static std::uint32_t WordFromPick(int role, std::uint32_t picked, std::uint32_t applied);

    CMyButtonColor* ColorButton(int graph, int role) const { return m_pButtons[graph][role]; }
    QPushButton* DefaultButton(int graph) const { return m_pDefault[graph]; }
    std::uint32_t EditedWord(int graph, int role) const { return m_Edited[graph][role]; }
    std::uint32_t AppliedWord(int graph, int role) const { return m_Applied[graph][role]; }

protected:
    // Every Enter stops at this page.
    bool OnEnterKey(QWidget* focus) override {
        (void)focus;
        return true;
    }

private:
    void BuildControls();
    QWidget* BuildGroup(int graph, const char* title);
    void ShowButtons(int graph, const ColorPage& words);
    void PushColors(int graph);

    CMyButtonColor* m_pButtons[kColorPages][kColorRoles] = {};
    QPushButton* m_pDefault[kColorPages] = {};
    ColorPage m_Applied[kColorPages] = {};
    ColorPage m_Edited[kColorPages] = {};
    ColorPage m_Default[kColorPages] = {};
    ColorPage m_Shown[kColorPages] = {};  // what each button shows (COLORREF)
    bool m_bLoaded = false;  // the copies hold the receiver's colours
};

}  // namespace qrex
