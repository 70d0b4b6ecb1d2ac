// SPDX-License-Identifier: MIT
#include "ui/field_style.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace mirador::ui {
namespace {

// Draws line-edit panels through a base style while keeping finished panels as images. Primitives
// enter through drawPrimitive; a line-edit panel goes on to cached_panel, which either paints a
// stored image and returns true, or returns false having painted nothing, and then the base style
// draws as usual. field_style hands out one shared instance, so the fields that use it also share
// its cache.
class FieldStyle : public QProxyStyle {
public:
    explicit FieldStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelLineEdit || !cached_panel(option, painter, widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

private:
    struct Key {
        int width, height, state, line_width, features;
        qint64 palette;
        QRgb behind;
        int format;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.width, k.height, k.state, k.line_width, k.features, k.palette, k.behind,
                              k.format);
        }
    };

    // Draws the panel from the cache where the painter paints one pixel a
    // pixel into an image, over a plain background of a colour it knows.
    bool cached_panel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame == nullptr || widget == nullptr || widget->parentWidget() == nullptr ||
            painter->paintEngine() == nullptr) {
            return false;
        }
        QPaintDevice* device = painter->paintEngine()->paintDevice();
        // Only a translated painter passes: scaling, rotation or a pixel ratio other than 1.0
        // would resample the stored image. The Image check also makes the cast to QImage below
        // valid.
        if (device == nullptr || device->devType() != QInternal::Image || !painter->deviceTransform().isAffine() ||
            painter->deviceTransform().isScaling() || painter->deviceTransform().isRotating() ||
            device->devicePixelRatio() != 1.0 || option->rect != widget->rect()) {
            return false;
        }
        const QWidget* parent = widget->parentWidget();
        const QBrush& fill = parent->palette().brush(parent->backgroundRole());
        if (fill.style() != Qt::SolidPattern) return false;
        const QColor behind = fill.color();
        const auto* target = static_cast<const QImage*>(device);
        const Key key{option->rect.width(), option->rect.height(), int(option->state), frame->lineWidth,
                      int(frame->features), option->palette.cacheKey(), behind.rgba(), int(target->format())};
        auto found = cache_.find(key);
        if (found == cache_.end()) {
            // The size is tested before inserting, so up to 65 panels are held: with 65 stored,
            // the next miss clears them and leaves 1. Clearing invalidates `found`, which the
            // insert below sets again.
            if (cache_.size() > 64) cache_.clear();
            QImage panel(option->rect.size(), target->format());
            panel.fill(behind);
            QPainter p(&panel);
            p.setFont(painter->font());
            p.setRenderHints(painter->renderHints());
            // The base version is named explicitly: this class's own override would miss the cache
            // again and recurse without end.
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, option, &p, widget);
            p.end();
            found = cache_.insert(key, panel);
        }
        painter->drawImage(option->rect.topLeft(), *found);
        return true;
    }

    mutable QHash<Key, QImage> cache_;
};

}  // namespace

QStyle* field_style()
{
    static QPointer<QStyle> style;
    if (style.isNull()) {
        // The base is a new style made from the application style's name, because QProxyStyle
        // takes ownership of the style it is given.
        style = new FieldStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

}  // namespace mirador::ui
