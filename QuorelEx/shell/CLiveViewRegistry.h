// The six live-view kinds, registered in order like MFC document templates. A kind
// opens at most one view; `Frame` is its frame once opened, null before.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qrex {

class CLiveViewFrame;
class CQuorelExApp;
struct LiveViewTemplate;

// Makes the frame of a kind that has a frame class of its own.
using LiveViewFrameFactory = std::function<CLiveViewFrame*(CQuorelExApp&, const LiveViewTemplate&)>;

struct LiveViewTemplate {
    int Id = 0;                    // template resource id
    QString DocName;               // compared exactly when a View command looks for it
    QString Title;                 // the frame's caption
    int RectIndex = 0;             // index into the application's window rectangles
    std::vector<int> Graphs;       // graph instances the view draws (none for the maps)
    QString DesignFile;            // the graph library's design file for those graphs
    std::vector<int*> ShownFlags;  // the application's shown flags of this view
    QPointer<CLiveViewFrame> Frame;
    LiveViewFrameFactory MakeFrame;  // empty: the common live-view frame
};

class CLiveViewRegistry {
public:
    LiveViewTemplate& Register(LiveViewTemplate entry);
    // The first template whose document name equals `docName`, or null.
    LiveViewTemplate* Find(const QString& docName);
    const std::vector<std::unique_ptr<LiveViewTemplate>>& Templates() const { return m_Templates; }
    void Clear() { m_Templates.clear(); }

private:
    std::vector<std::unique_ptr<LiveViewTemplate>> m_Templates;  // stable addresses
};

}  // namespace qrex
