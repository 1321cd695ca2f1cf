// The view of a graph live view: one panel per graph instance (the IQ view stacks I
// above Q), each the host window of its graph. The graphs are created when the view
// is first shown, resized with their panels and freed when the view goes.
//
// Graphs are created only when the library gave both Init and Free, and a graph counts
// as created only when Init took it.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace qrex {

class CQuorelExApp;

class CLiveGraphView : public QWidget {
    Q_OBJECT
public:
    CLiveGraphView(CQuorelExApp& app, std::vector<int> graphs, QString designFile, QWidget* parent = nullptr);
    ~CLiveGraphView() override;

    QWidget* Panel(std::size_t index) const { return index < m_Panels.size() ? m_Panels[index] : nullptr; }
    const std::vector<int>& Graphs() const { return m_Graphs; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetUpGraph(std::size_t index);

    CQuorelExApp& m_App;
    std::vector<int> m_Graphs;
    QString m_DesignFile;
    std::vector<QWidget*> m_Panels;
};

}  // namespace qrex
