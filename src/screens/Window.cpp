/*
 * Stands for the phone's screen as one fixed-size widget that holds a root screen. Its own
 * non-spontaneous show and hide events become that root's appearance calls. A process-wide
 * QPointer records the key window. The desktop host is made on first use, and it is what
 * `makeKeyAndVisible` opens.
 */
#include "screens/Window.h"

#include "core/Device.h"
#include "screens/ViewController.h"
#include "screens/WindowHost.h"

#include <QShowEvent>

namespace vexlo {
namespace {

QPointer<Window> &keyWindowPointer()
{
    // Being a QPointer, the slot clears itself when that window is deleted, so `keyWindow` then
    // returns null.
    static QPointer<Window> window;
    return window;
}

} // namespace

Window::Window(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("window"));
    setWindowTitle(QStringLiteral("Vexlo"));
    setPalette(lightPalette());
    setAutoFillBackground(true);
    // A phone's screen does not change size; neither does the window standing for it.
    setFixedSize(Device::current().screenSize());
}

Window::~Window()
{
    // The host is made with no parent, so nothing else deletes it.
    delete desktopWindow.data();
}

void Window::shownScreenChanged()
{
    if (desktopWindow)
        desktopWindow->shownScreenChanged();
}

Window *Window::of(const QWidget *widget)
{
    return widget ? qobject_cast<Window *>(widget->window()) : nullptr;
}

WindowHost *Window::host()
{
    if (!desktopWindow)
        desktopWindow = new WindowHost(this);
    return desktopWindow;
}

void Window::setRootViewController(ViewController *controller)
{
    if (root == controller)
        return;
    if (root) {
        // The old root is told it disappears only while the window is visible. A hidden window's
        // root is already Disappeared.
        if (isVisible()) {
            root->beginAppearanceTransition(false, false);
            root->endAppearanceTransition();
        }
        root->deleteLater();
    }
    root = controller;
    if (!root)
        return;
    root->setParent(this);
    root->setGeometry(rect());
    // The new root is lowered below any screens already presented over the window.
    root->lower();
    root->show();
    // While the window is hidden, the appear calls are left to `showEvent`.
    if (isVisible()) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

ViewController *Window::topmostViewController() const
{
    ViewController *top = root;
    // This follows the presented chain from the root to its end.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void Window::makeKeyAndVisible()
{
    keyWindowPointer() = this;
    show();
    host()->open();
}

bool Window::isKeyWindow() const
{
    return keyWindowPointer() == this;
}

Window *Window::keyWindow()
{
    return keyWindowPointer();
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (root)
        root->setGeometry(rect());
}

void Window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (root && !event->spontaneous()) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (root && !event->spontaneous()) {
        root->beginAppearanceTransition(false, false);
        root->endAppearanceTransition();
    }
}

} // namespace vexlo
