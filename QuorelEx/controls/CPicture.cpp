/*
 * Loads an image file into a 32-bit QImage, keeping its width, height and byte count, and draws it
 * scaled on request. Open and size failures go to an error box under the "CPicture Error" caption,
 * through the set prompter or else a temporary Qt one.
 */
#include "CPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "CQtPrompter.h"

namespace qrex {

// Without a prompter, a CQtPrompter is made just for this box so that the caption still reaches
// it.
void CPicture::Report(const QString& text) const {
    const QString caption = QString::fromLatin1(kErrorCaption);
    if (m_pPrompter != nullptr) {
        m_pPrompter->MessageBoxCaption(text, caption, IPrompter::Icon::Error, IPrompter::Buttons::Ok, m_pOwner);
        return;
    }
    CQtPrompter prompter(caption);
    prompter.MessageBox(text, IPrompter::Icon::Error, IPrompter::Buttons::Ok, m_pOwner);
}

bool CPicture::Load(const QString& path) {
    // Cleared first so that a failed load leaves no earlier picture or size behind.
    m_pPicture = QImage();
    m_nWidth = m_nHeight = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_nSize = 0;
        Report(file.errorString().left(kMaxErrorChars));
        return false;
    }
    // The size is checked on the open file before readAll, so an oversized file is never held in
    // memory.
    if (file.size() > kMaxFileBytes) {
        m_nSize = 0;
        Report(QString::fromLatin1(kNoMemoryText));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    m_nSize = static_cast<int>(bytes.size());

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Reading from a buffer lets the reader pick the format from the bytes themselves.
    QImageReader reader(&buffer);
    // Orientation metadata is ignored, so the pixels are kept as stored.
    reader.setAutoTransform(false);
    QImage picture = reader.read();
    // Nothing decodable is a failure, not a loaded picture that happens to be empty.
    if (picture.isNull()) return false;
    m_pPicture = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_ARGB32)
                                           : picture.convertToFormat(QImage::Format_RGB32);
    m_nWidth = m_pPicture.width();
    m_nHeight = m_pPicture.height();
    return true;
}

bool CPicture::Render(QPainter* painter, const QRect& rect) const {
    if (painter == nullptr || m_pPicture.isNull()) return false;
    painter->drawImage(rect, m_pPicture);
    return true;
}

}  // namespace qrex
