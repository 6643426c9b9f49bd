/*
 * Refuses the close box until AllowClose is called and runs the close-request handler instead;
 * once allowed, closes go ahead.
 */
#include "params/ui/KeptWindow.h"

#include <QCloseEvent>

namespace vq {

KeptWindow::KeptWindow(QWidget* parent) : QWidget(parent) {
    // An accepted close hides the widget without deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void KeptWindow::closeEvent(QCloseEvent* event) {
    if (closeAllowed_) {
        event->accept();
        return;
    }
    event->ignore();
    if (closeRequest_) closeRequest_();
}

}  // namespace vq
