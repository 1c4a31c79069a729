#pragma once

#include "screens/ViewController.h"

#include <QPointer>
#include <QWidget>

namespace vexlo {

class WindowHost;

// The program's one window: the size of the chosen device's screen in points, holding the
// root screen (usually a navigation stack) and, above it, the screens presented over it.
// The desktop sees it through its host, which shows it scaled to the desktop window's size.
class Window : public QWidget
{
    Q_OBJECT

public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    // Takes ownership of the screen; it fills the window.
    void setRootViewController(ViewController *controller);
    ViewController *rootViewController() const { return root; }
    // The screen on top: the last one presented over the root, else the root.
    ViewController *topmostViewController() const;

    // Shows the window, through its host, and makes it the key window.
    void makeKeyAndVisible();
    // The desktop window that shows this one, made on first use.
    WindowHost *host();
    bool isKeyWindow() const;
    // The key window, if there is one.
    static Window *keyWindow();
    // What the window shows changed (a push, a pop, a presentation, a screen laid over):
    // the desktop window, when there is one, may show another part of it up close.
    void shownScreenChanged();
    // The window a widget of the phone screen belongs to, if any.
    static Window *of(const QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<ViewController> root;
    QPointer<WindowHost> desktopWindow;
};

} // namespace vexlo
