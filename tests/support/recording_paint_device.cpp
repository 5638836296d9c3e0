/*
 * Logs the drawing that a QPainter sends to a paint device, without producing pixels. The device
 * owns one engine, hands it to QPainter through paintEngine() and reads the log back out of it.
 * Text and integer lines keep their data, while other primitives leave just a marker in sequence.
 * The log spans painting sessions until clear(), since begin() does not reset it.
 */
#include "recording_paint_device.h"

#include <QTextItem>

namespace {

class RecordingPaintEngine : public QPaintEngine
{
public:
    // Claims every feature, so that QPainter does not emulate a missing one with other drawing
    // calls first.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<PaintOperation> operations;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Pen, font and transform changes are dropped, so recorded coordinates are as the engine got
    // them, with no transform applied here.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& position, const QTextItem& item) override
    {
        operations.push_back({PaintOperation::Text, position, item.text(), {}});
    }
    void drawLines(const QLine* lines, int count) override
    {
        // Copied, as the array belongs to the caller; one call with several lines makes one entry.
        operations.push_back({PaintOperation::IntegerLines, {}, {}, std::vector<QLine>(lines, lines + count)});
    }
    void drawLines(const QLineF*, int) override { recordOther(); }
    void drawRects(const QRect*, int) override { recordOther(); }
    void drawRects(const QRectF*, int) override { recordOther(); }
    void drawPoints(const QPointF*, int) override { recordOther(); }
    void drawPoints(const QPoint*, int) override { recordOther(); }
    void drawEllipse(const QRectF&) override { recordOther(); }
    void drawEllipse(const QRect&) override { recordOther(); }
    void drawPath(const QPainterPath&) override { recordOther(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { recordOther(); }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { recordOther(); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { recordOther(); }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { recordOther(); }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { recordOther(); }

private:
    void recordOther() { operations.push_back({PaintOperation::OtherDrawing, {}, {}, {}}); }
};

RecordingPaintEngine* recorder(const std::unique_ptr<QPaintEngine>& engine)
{
    // The cast holds because the constructor stores this type and nothing replaces engine_.
    return static_cast<RecordingPaintEngine*>(engine.get());
}

}  // namespace

RecordingPaintDevice::RecordingPaintDevice(int width, int height)
    : width_(width), height_(height), engine_(new RecordingPaintEngine)
{
}

RecordingPaintDevice::~RecordingPaintDevice()
{
}

QPaintEngine* RecordingPaintDevice::paintEngine() const
{
    return engine_.get();
}

const std::vector<PaintOperation>& RecordingPaintDevice::operations() const
{
    // A reference to the live list: later painting appends to it and clear() empties it.
    return recorder(engine_)->operations;
}

void RecordingPaintDevice::clear()
{
    recorder(engine_)->operations.clear();
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return width_;
    case PdmHeight: return height_;
    // 96 dots per inch is 960 pixels to 254 mm; multiplying first keeps the precision, so 100
    // pixels give 25400 / 960 = 26.
    case PdmWidthMM: return width_ * 254 / 960;
    case PdmHeightMM: return height_ * 254 / 960;
    case PdmNumColors: return 1 << 24;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 reads a fractional ratio from these two halves of a double: the same ratio of 1.
    case PdmDevicePixelRatioF_EncodedA:
    case PdmDevicePixelRatioF_EncodedB: return encodeMetricF(metric, 1.0);
#endif
    }
    return 0;
}
