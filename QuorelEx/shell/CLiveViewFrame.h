// The MDI child frame of a live view. Closing or minimising it hides it and clears
// its shown flags; the frame, its view and their graphs stay until the main frame
// goes, and the View command shows the same frame again. When destroyed it leaves
// its normal rectangle for the exit-time save.
#pragma once

#include <QMdiSubWindow>

#include <vector>

namespace qrex {

class CCommandMap;
class CQuorelExApp;
struct LiveViewTemplate;

class CLiveViewFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // A kind with a view of its own sets `graphView` false and sets its widget itself.
    CLiveViewFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent = nullptr, bool graphView = true);
    ~CLiveViewFrame() override;

    // The view inside the frame.
    QWidget* View() const { return widget(); }
    QRect NormalRect() const { return m_rcNormal; }
    // Moves the frame to its stored rectangle unless that is all zero; called once the
    // frame is in the MDI area, which would otherwise place it itself.
    void MoveToStoredRect();
    // Hides the frame as closing does.
    virtual void HideView();
    // The frame's own commands, tried before the main frame's while it is the active view.
    virtual const CCommandMap* Commands() const { return nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void KeepNormalRect();

    CQuorelExApp& m_App;
    int m_nRectIndex;
    std::vector<int*> m_ShownFlags;
    QRect m_rcNormal;
};

}  // namespace qrex
