#pragma once

class QWebEngineView;

namespace nimbrel {

// Replaces the web view's own context menu (back, reload, view source, save page) with the edit
// actions the clicked spot allows. The page's guard decides where a menu may open at all: a
// prevented contextmenu event never reaches the view.
void install_edit_menu(QWebEngineView* view);

}  // namespace nimbrel
