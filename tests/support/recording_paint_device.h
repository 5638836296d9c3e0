#ifndef TESTS_RECORDING_PAINT_DEVICE_H
#define TESTS_RECORDING_PAINT_DEVICE_H

#include <QLine>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

// What reached the paint engine, in order.
struct PaintOperation
{
    enum Kind { Text, IntegerLines, OtherDrawing };
    Kind kind;
    QPointF textPosition;
    QString text;
    std::vector<QLine> lines;
};

// A paint device that records every drawing call instead of rasterising it.
class RecordingPaintDevice : public QPaintDevice
{
public:
    RecordingPaintDevice(int width, int height);
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<PaintOperation>& operations() const;
    void clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int width_;
    int height_;
    std::unique_ptr<QPaintEngine> engine_;
};

#endif
