#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace vexlo {

class ViewController;

// A named set of screens created by identifier, standing for the platform's storyboard
// file: the program registers a factory for every screen identifier at launch, and screens
// are then created with `instantiateViewController`. Storyboards live in the current
// environment.
//
//     Storyboard::named("Main").registerViewController<GameViewController>("gameViewController");
//     std::unique_ptr<ViewController> game =
//         Storyboard::named("Main").instantiateViewController("gameViewController");
//     navigation->pushViewController(game.release(), true); // the stack owns it from here
class Storyboard
{
public:
    using Factory = std::function<ViewController *()>;

    explicit Storyboard(const QString &name);

    // The storyboard of that name, created empty on first use.
    static Storyboard &named(const QString &name);

    const QString &name() const { return storyboardName; }
    // A later registration of the same identifier replaces the earlier one.
    void registerViewController(const QString &identifier, Factory factory);
    template <class T> void registerViewController(const QString &identifier)
    {
        registerViewController(identifier, [] { return new T(); });
    }
    bool contains(const QString &identifier) const { return factories.contains(identifier); }

    // A new screen, without a parent, that knows its storyboard and identifier; null, with
    // a warning, for an identifier the storyboard does not have. The caller owns it until it
    // hands it to a parent (a navigation stack, a window, a presenting screen).
    std::unique_ptr<ViewController> instantiateViewController(const QString &identifier);

    // The screen the storyboard starts with (for "Main", the navigation stack holding the
    // menu): the window's root, so that the root too knows its storyboard.
    void setInitialViewController(const QString &identifier) { initialIdentifier = identifier; }
    std::unique_ptr<ViewController> instantiateInitialViewController();

private:
    QString storyboardName;
    QHash<QString, Factory> factories;
    QString initialIdentifier;
};

} // namespace vexlo
