/*
 * Turns mouse events near a window's border into resizing. An event filter sits on the window, the
 * view and the widgets below them, and ChildAdded events bring in widgets that appear later. A
 * move without buttons shows the edge's cursor and a left press hands the resize to the platform,
 * both judged by the same edge test in window coordinates.
 */
#include "resize_edges.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace nimbrel {

namespace {

constexpr int kBorder = 5;

Qt::CursorShape cursor_for(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Left with top and right with bottom lie on the falling diagonal; right with top, for
        // example, gets the rising cursor.
        const bool falling =
            edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

ResizeEdges::ResizeEdges(QWidget* window, QWidget* view) : QObject(window), window_(window) {
    window_->setMouseTracking(true);
    watch(window_);
    watch(view);
}

void ResizeEdges::set_enabled(bool enabled) {
    enabled_ = enabled;
}

// Without mouse tracking a widget gets moves only while a button is held, so hovering would show
// no cursor. Qt keeps one filter entry for a widget reached twice.
void ResizeEdges::watch(QObject* object) {
    object->installEventFilter(this);
    if (auto* widget = qobject_cast<QWidget*>(object)) widget->setMouseTracking(true);
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) watch(child);
    }
}

Qt::Edges ResizeEdges::edges_at(QWidget* widget, QPoint local) const {
    const QPoint point = widget->mapTo(window_, local);
    const QRect area = window_->rect();
    Qt::Edges edges;
    // In a window 800 wide, x from 0 to 4 is the left edge and 795 to 799 the right; a corner sets
    // two flags.
    if (point.x() < kBorder) edges |= Qt::LeftEdge;
    if (point.x() >= area.width() - kBorder) edges |= Qt::RightEdge;
    if (point.y() < kBorder) edges |= Qt::TopEdge;
    if (point.y() >= area.height() - kBorder) edges |= Qt::BottomEdge;
    return edges;
}

void ResizeEdges::update_cursor(QWidget* widget, Qt::Edges edges) {
    if (edges) {
        widget->setCursor(cursor_for(edges));
        cursor_set_ = true;
    } else if (cursor_set_) {
        widget->unsetCursor();
        cursor_set_ = false;
    }
}

bool ResizeEdges::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) watch(child);
        return false;
    }
    if (!enabled_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A held button means a drag under way, which stays with the widget.
        if (mouse->buttons() != Qt::NoButton) return false;
        const Qt::Edges edges = edges_at(widget, mouse->position().toPoint());
        update_cursor(widget, edges);
        return bool(edges);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const Qt::Edges edges = edges_at(widget, mouse->position().toPoint());
        if (!edges || window_->windowHandle() == nullptr) return false;
        return window_->windowHandle()->startSystemResize(edges);
    }
    return false;
}

}  // namespace nimbrel
