/*
 * Gives a web view a small popup of edit commands that depends on what was clicked. Installing it
 * switches the view to custom context menus and connects the resulting signal; a request then
 * builds a fresh menu from a fixed table, keeping the entries whose flag the clicked spot carries.
 * A chosen entry triggers its web action on the page the view holds at that moment.
 */
#include "edit_menu.h"

#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <array>

namespace nimbrel {

namespace {

struct EditAction {
    QWebEngineContextMenuRequest::EditFlag allowed;
    QWebEnginePage::WebAction action;
    const char* text;
};

constexpr std::array<EditAction, 4> kEditActions = {{
    {QWebEngineContextMenuRequest::CanCut, QWebEnginePage::Cut, "剪切"},
    {QWebEngineContextMenuRequest::CanCopy, QWebEnginePage::Copy, "复制"},
    {QWebEngineContextMenuRequest::CanPaste, QWebEnginePage::Paste, "粘贴"},
    {QWebEngineContextMenuRequest::CanSelectAll, QWebEnginePage::SelectAll, "全选"},
}};

void show_edit_menu(QWebEngineView* view, const QPoint& position) {
    const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
    if (request == nullptr) return;
    const auto flags = request->editFlags();
    auto* menu = new QMenu(view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& entry : kEditActions) {
        if (!flags.testFlag(entry.allowed)) continue;
        const QWebEnginePage::WebAction action = entry.action;
        menu->addAction(QString::fromUtf8(entry.text),
                        [view, action] { view->page()->triggerAction(action); });
    }
    // An empty menu is never shown, so no close would trigger WA_DeleteOnClose; it has to be
    // deleted by hand.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(view->mapToGlobal(position));
}

}  // namespace

void install_edit_menu(QWebEngineView* view) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
                     [view](const QPoint& position) { show_edit_menu(view, position); });
}

}  // namespace nimbrel
