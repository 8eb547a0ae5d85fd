#pragma once

#include <QDir>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

class PictureArtist;

// Draws the four device pictures. Each picture is laid out in the coordinates
// of the editor widget it is stretched over, from the positions of that
// editor's hot-spot buttons, so the controls land under the buttons.
class DevicePictures
{
public:
    struct Device
    {
        QString file;               // file name under Pic/
        QSize picture;              // pixel size of the PNG
        QSizeF widget;              // size of the editor widget it is stretched over
        QVector<QRectF> hotSpots;   // editor buttons, in widget coordinates
        void (*draw)(PictureArtist &);
    };

    static QVector<Device> devices();

    explicit DevicePictures(const QDir &outDir);

    // Writes every picture; false if a file could not be written.
    bool renderAll();
    // Writes, for checking by eye, each picture scaled to its widget with the
    // hot-spot outlines drawn over it ("<name>-hotspots.png").
    bool renderHotSpotChecks();

private:
    QDir m_dir;
};
