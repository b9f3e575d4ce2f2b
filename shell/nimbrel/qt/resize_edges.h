#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace nimbrel {

// Resize edges for a frameless window, which has none of its own: a press in the few pixels along
// the border starts the window manager's resize. The web view fills the window, so its widgets
// are watched as well.
class ResizeEdges : public QObject {
    Q_OBJECT

  public:
    ResizeEdges(QWidget* window, QWidget* view);
    void set_enabled(bool enabled);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Qt::Edges edges_at(QWidget* widget, QPoint local) const;
    void watch(QObject* object);
    void update_cursor(QWidget* widget, Qt::Edges edges);

    QWidget* window_;
    bool enabled_ = true;
    bool cursor_set_ = false;
};

}  // namespace nimbrel
