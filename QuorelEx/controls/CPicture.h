// A picture loaded from an image file of any format Qt can read. A file that cannot be
// opened is reported in a "CPicture Error" box with the system's reason.
#pragma once

#include <QImage>
#include <QString>

class QPainter;
class QRect;
class QWidget;

namespace qrex {

class IPrompter;

class CPicture {
public:
    static constexpr const char* kErrorCaption = "CPicture Error";
    static constexpr const char* kNoMemoryText = "Can not allocate enough memory\t";
    // Larger files are refused before they are read: a face or background is never near it.
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
    static constexpr int kMaxErrorChars = 255;

    virtual ~CPicture() = default;

    // False when the file cannot be opened or read, or holds no picture Qt can decode.
    bool Load(const QString& path);
    // Draws the whole picture scaled into rect; false without a painter or a picture.
    bool Render(QPainter* painter, const QRect& rect) const;
    bool HasPicture() const { return !m_pPicture.isNull(); }

    QImage m_pPicture;  // the loaded picture; a null image when there is none
    int m_nHeight = 0;
    int m_nSize = 0;    // bytes of the file last loaded
    int m_nWidth = 0;

    IPrompter* m_pPrompter = nullptr;  // where the error boxes go; null: Qt's own boxes
    QWidget* m_pOwner = nullptr;       // the window that owns the boxes

private:
    void Report(const QString& text) const;
};

}  // namespace qrex
