#pragma once

#include "ViewController.h"

#include <QPointer>
#include <QWidget>

namespace vexlo {

// The program's one window: the size of the chosen device's screen in points, holding the
// root screen (usually a navigation stack) and, above it, the screens presented over it.
class Window : public QWidget
{
    Q_OBJECT

public:
    explicit Window(QWidget *parent = nullptr);

    // Takes ownership of the screen; it fills the window.
    void setRootViewController(ViewController *controller);
    ViewController *rootViewController() const { return root; }
    // The screen on top: the last one presented over the root, else the root.
    ViewController *topmostViewController() const;

    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The key window, if there is one.
    static Window *keyWindow();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<ViewController> root;
};

} // namespace vexlo
